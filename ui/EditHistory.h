#pragma once

#include <QObject>
#include <QUndoStack>
#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

#include "TableDocument.h"

class QAction;

// The window's undo history: every user action that changed the table is one entry of a
// QUndoStack, made of the document's steps that the action took (a thead choice sets the rule and
// the role: one entry). The history's memory is bounded: once its steps cost more than the bound,
// the oldest entries are let go.
class TEditHistory : public QObject, private TStepSink {
    Q_OBJECT
public:
    static constexpr std::size_t kDefaultBound = 256u << 20;

    explicit TEditHistory(TTableDocument& document, QObject* parent = nullptr,
                          std::size_t bound = kDefaultBound);
    ~TEditHistory() override;

    // Steps taken between the two form one entry; actions may nest, the outermost counts.
    void BeginAction();
    void EndAction();
    // Names the entry of the open action, which is otherwise named after its last step's
    // command; the first name given counts. Nothing while no action is open.
    void NameAction(const QString& caption);
    // Lets the open action join the entry before it when that entry was given the same key:
    // typing in one field during one visit is one step, however many keys it took. Only the
    // outermost action's key counts; an entry never joins one across the saved state.
    void MergeKey(const QString& key);
    // Throw what the document threw while it took the step back or did it again.
    void Undo();
    void Redo();
    // A new table: nothing to undo, and nothing unsaved.
    void Clear();
    // The table as it is now is the one on disk.
    void MarkSaved();
    // The table as it is now is on disk nowhere (a recovered table).
    void MarkUnsaved();
    bool Modified() const { return !FStack.isClean(); }
    std::size_t Cost() const { return FCost; }
    const QUndoStack& Stack() const { return FStack; }

    // 元に戻す and やり直し, their captions naming the step and greyed while there is nothing.
    QAction* UndoAction() const { return FUndoAction; }
    QAction* RedoAction() const { return FRedoAction; }

signals:
    void ModifiedChanged(bool modified);

private:
    class TEntry;

    void StepTaken(TTableStep step) override;
    // A new table: the document tells, so no load can leave steps on records it freed.
    void TableReplaced() override { Clear(); }
    void Push(std::vector<TTableStep> steps, const QString& caption = {},
              const QString& mergeKey = {});
    // Lets go of the oldest entries until the rest fit the bound; only while nothing is undone.
    void KeepWithinBound();
    void Rethrow();

    TTableDocument& FDocument;
    QUndoStack FStack;
    std::size_t FBound;
    std::size_t FCost = 0;
    int FDepth = 0;
    std::vector<TTableStep> FOpen;
    QString FOpenCaption;
    QString FOpenMergeKey;
    std::exception_ptr FFailure;
    QAction* FUndoAction;
    QAction* FRedoAction;
};
