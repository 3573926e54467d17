#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

// The standard error box: the one place where an exception escaping a command is shown.
class TErrorBox {
public:
    using Presenter = std::function<void(QWidget* parent, const QString& message)>;

    static void Show(QWidget* parent, const QString& message);
    // A note on a command that succeeded (what a load left out): an information box, not an
    // error. Tests' presenters hear it as they hear an error.
    static void ShowNote(QWidget* parent, const QString& message);
    // Replaces the message box, e.g. by a recorder in tests; an empty presenter restores it.
    static void SetPresenter(Presenter presenter);
    // The exception's message; a second line says where the fault is when the exception knows.
    static QString MessageOf(const std::exception& error);

    // Runs a user command; an exception it throws stops it and is shown, and the program goes on.
    template <typename Command>
    static void Run(QWidget* parent, Command&& command) {
        try {
            std::forward<Command>(command)();
        } catch (const std::exception& e) {
            Show(parent, MessageOf(e));
        }
    }
};
