#include "EditHistory.h"

#include <QAction>
#include <QKeySequence>

// One entry: the steps of one user action, taken back in reverse order. The document has done
// them already when the entry is pushed, so the stack's first redo does nothing.
class TEditHistory::TEntry : public QUndoCommand {
public:
    TEntry(TEditHistory& history, std::shared_ptr<const std::vector<TTableStep>> steps,
           const QString& caption, QString mergeKey = {})
        : QUndoCommand(caption.isEmpty()
                           ? QString::fromUtf8(TableCommandCaption(steps->back().Command()))
                           : caption),
          FHistory(history),
          FSteps(std::move(steps)),
          FMergeKey(std::move(mergeKey)) {
        for (const TTableStep& step : *FSteps) {
            FCost += step.Cost();
        }
    }

    int id() const override { return FMergeKey.isEmpty() ? -1 : kMergeable; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const TEntry*>(other);
        if (next->FMergeKey != FMergeKey) {
            return false;
        }
        auto steps = std::make_shared<std::vector<TTableStep>>(*FSteps);
        steps->insert(steps->end(), next->FSteps->begin(), next->FSteps->end());
        FSteps = std::move(steps);
        FCost += next->FCost;
        return true;
    }

    void undo() override {
        Guard([&] {
            for (auto step = FSteps->rbegin(); step != FSteps->rend(); ++step) {
                FHistory.FDocument.Undo(*step);
            }
        });
    }
    void redo() override {
        if (FDone) {
            FDone = false;
            return;
        }
        Guard([&] {
            for (const TTableStep& step : *FSteps) {
                FHistory.FDocument.Redo(step);
            }
        });
    }

    std::size_t Cost() const { return FCost; }
    const std::shared_ptr<const std::vector<TTableStep>>& Steps() const { return FSteps; }

private:
    // Nothing may be thrown through the stack: the failure waits for the caller.
    template <typename Work>
    void Guard(Work work) {
        try {
            work();
        } catch (...) {
            FHistory.FFailure = std::current_exception();
        }
    }

    // Every entry that may join another has the same id; the keys decide.
    static constexpr int kMergeable = 1;

    TEditHistory& FHistory;
    std::shared_ptr<const std::vector<TTableStep>> FSteps;
    QString FMergeKey;
    std::size_t FCost = 0;
    bool FDone = true;
};

TEditHistory::TEditHistory(TTableDocument& document, QObject* parent, std::size_t bound)
    : QObject(parent), FDocument(document), FBound(bound) {
    FDocument.SetStepSink(this);
    FUndoAction = new QAction(this);
    FRedoAction = new QAction(this);
    FUndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    FRedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    const auto caption = [](QAction* action, const QString& verb, const QString& step) {
        // A step's name is shown as it is, never taken for an access key.
        QString shown = step;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(step.isEmpty() ? verb : QStringLiteral("%1: %2").arg(verb, shown));
    };
    const auto update = [this, caption] {
        caption(FUndoAction, QStringLiteral("元に戻す(&U)"),
                FStack.canUndo() ? FStack.undoText() : "");
        caption(FRedoAction, QStringLiteral("やり直し(&R)"),
                FStack.canRedo() ? FStack.redoText() : "");
        FUndoAction->setEnabled(FStack.canUndo());
        FRedoAction->setEnabled(FStack.canRedo());
    };
    connect(&FStack, &QUndoStack::indexChanged, this, update);
    connect(&FStack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit ModifiedChanged(!clean); });
    update();
}

TEditHistory::~TEditHistory() {
    // The stack clears itself as it goes and would tell of it: nobody may hear that any more.
    FStack.disconnect();
    FDocument.SetStepSink(nullptr);
}

void TEditHistory::BeginAction() {
    ++FDepth;
}

void TEditHistory::EndAction() {
    if (FDepth > 0 && --FDepth == 0) {
        const QString caption = std::exchange(FOpenCaption, {});
        const QString mergeKey = std::exchange(FOpenMergeKey, {});
        if (!FOpen.empty()) {
            Push(std::exchange(FOpen, {}), caption, mergeKey);
        }
    }
}

void TEditHistory::MergeKey(const QString& key) {
    if (FDepth == 1) {
        FOpenMergeKey = key;
    }
}

void TEditHistory::NameAction(const QString& caption) {
    if (FDepth > 0 && FOpenCaption.isEmpty()) {
        FOpenCaption = caption;
    }
}

void TEditHistory::StepTaken(TTableStep step) {
    FOpen.push_back(std::move(step));
    if (FDepth == 0) {
        Push(std::exchange(FOpen, {}));
    }
}

void TEditHistory::Push(std::vector<TTableStep> steps, const QString& caption,
                        const QString& mergeKey) {
    auto entry = std::make_unique<TEntry>(
        *this, std::make_shared<const std::vector<TTableStep>>(std::move(steps)), caption,
        mergeKey);
    // What is undone goes with the new entry.
    for (int i = FStack.index(); i < FStack.count(); ++i) {
        FCost -= static_cast<const TEntry*>(FStack.command(i))->Cost();
    }
    FCost += entry->Cost();
    FStack.push(entry.release());
    KeepWithinBound();
}

void TEditHistory::KeepWithinBound() {
    if (FCost <= FBound || FStack.count() < 2) {
        return;
    }
    // QUndoStack cannot drop its oldest entries by itself: the newest that fit are pushed again.
    std::vector<std::pair<std::shared_ptr<const std::vector<TTableStep>>, QString>> kept;
    std::size_t cost = 0;
    for (int i = FStack.count() - 1; i >= 0; --i) {
        const auto* entry = static_cast<const TEntry*>(FStack.command(i));
        if (!kept.empty() && cost + entry->Cost() > FBound) {
            break;
        }
        cost += entry->Cost();
        kept.emplace_back(entry->Steps(), entry->text());
    }
    const int dropped = FStack.count() - static_cast<int>(kept.size());
    if (dropped == 0) {
        return;
    }
    const int clean = FStack.cleanIndex() < dropped ? -1 : FStack.cleanIndex() - dropped;
    FStack.clear();
    FCost = 0;
    if (clean == 0) {
        FStack.setClean();
    }
    for (auto steps = kept.rbegin(); steps != kept.rend(); ++steps) {
        auto entry = std::make_unique<TEntry>(*this, steps->first, steps->second);
        FCost += entry->Cost();
        FStack.push(entry.release());
        if (FStack.index() == clean) {
            FStack.setClean();
        }
    }
    if (clean < 0) {
        FStack.resetClean();
    }
}

void TEditHistory::Undo() {
    // A step taken by the action that asked for the undo (an in-place edit put in) is the one
    // taken back.
    if (!FOpen.empty()) {
        Push(std::exchange(FOpen, {}));
    }
    FStack.undo();
    Rethrow();
}

void TEditHistory::Redo() {
    FStack.redo();
    Rethrow();
}

void TEditHistory::Rethrow() {
    if (FFailure) {
        std::rethrow_exception(std::exchange(FFailure, nullptr));
    }
}

void TEditHistory::Clear() {
    FOpen.clear();
    FOpenCaption.clear();
    FOpenMergeKey.clear();
    FStack.clear();
    FCost = 0;
    FStack.setClean();
}

void TEditHistory::MarkSaved() {
    FStack.setClean();
}

void TEditHistory::MarkUnsaved() {
    FStack.resetClean();
}
