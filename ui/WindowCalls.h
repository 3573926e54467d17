#pragma once

#include <QString>
#include <functional>

// What the window lends the classes that do its jobs, named once.

// Runs a user command as the window runs its own: the in-place editor's text goes into the
// table first, and a failure stops the command and shows the error box.
using TRunCommand = std::function<void(const std::function<void()>& command)>;
// Shows a message in the status bar.
using TSayMessage = std::function<void(const QString& message)>;
// Notes a file among the recent files; returns why that failed, "" when it did not.
using TRememberFile = std::function<QString(const QString& fileName)>;
// The folder a file dialog starts in when the table has no file of its own.
using TLastFolder = std::function<QString()>;
