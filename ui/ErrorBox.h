#pragma once

#include <QString>
#include <functional>
#include <utility>

class QWidget;

// The standard error box: the one place where an exception escaping a command is shown.
class TErrorBox {
public:
    using Presenter = std::function<void(QWidget* parent, const QString& message)>;

    static void Show(QWidget* parent, const QString& message);
    // Replaces the message box, e.g. by a recorder in tests; an empty presenter restores it.
    static void SetPresenter(Presenter presenter);

    // Runs a user command; an exception it throws stops it and is shown, and the program goes on.
    template <typename Command>
    static void Run(QWidget* parent, Command&& command) {
        try {
            std::forward<Command>(command)();
        } catch (const std::exception& e) {
            Show(parent, QString::fromUtf8(e.what()));
        }
    }
};
