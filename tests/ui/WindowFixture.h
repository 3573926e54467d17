#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorRecorder.h"
#include "MainForm.h"
#include "ScriptedQuestions.h"
#include "StrColGrid.h"

// A fresh main window per test, its error box recorded, and the table driven as a user's
// loads and drags would drive it.
struct TWindowFixture : ::testing::Test {
    ErrorRecorder errors;
    TScriptedQuestions questions;
    TMainForm form{{}, &questions};

    TTableDocument& Doc() { return form.Document(); }
    void Load(const std::vector<std::string>& lines) {
        Doc().LoadTableText(lines, TDelimiterKind::dkComma);
    }
    // Selects as a drag from the anchor to (col, row) does, then tells the window.
    void Select(int anchorCol, int anchorRow, int col, int row) {
        Doc().ViewState().SelectRange(anchorCol, anchorRow, col, row);
        emit form.gTable->Click();
    }
};
