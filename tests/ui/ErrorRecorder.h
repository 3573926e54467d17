#pragma once

#include <QStringList>

#include "ErrorBox.h"

// Records what the error box would show, so no test ever blocks on a message box.
struct ErrorRecorder {
    QStringList messages;
    ErrorRecorder() {
        TErrorBox::SetPresenter(
            [this](QWidget*, const QString& message) { messages.push_back(message); });
    }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;
    ~ErrorRecorder() { TErrorBox::SetPresenter({}); }
};
