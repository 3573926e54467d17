#pragma once

class QTranslator;

// Loads Qt's own Japanese texts (the file dialogs, the standard buttons and the editors' context
// menus) from Qt's translations folder. Returns the installed translator, owned by the
// application, or nullptr, leaving Qt's English, when the texts are not installed. Call once
// after the application object exists.
QTranslator* InstallQtJapanese();
