#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "RecoveryFormat.h"
#include "UserQuestions.h"

class TRegManager;
class TTableDocument;

// At start: offers, one after another, every table that windows left unsaved (every window is
// a process of its own, so a logout leaves several). A file goes only when the user threw its
// table away or its table was restored here (the window's recovery keeper adopts it); one left
// for later is offered again at the next start. Broken files are kept aside, thrown away, or
// no longer asked about, as the user chooses.
class TRecoveryOffer {
public:
    // Where the offer says what it did: a message for the status bar, and one the user must
    // read (a box).
    struct TSay {
        std::function<void(const QString& message)> Note;
        std::function<void(const QString& message)> Warn;
    };
    // Restored hears the table's origin once the document holds it, with the recovery file it
    // came from, still on disk.
    using TRestored = std::function<void(const TRecoveryOrigin& origin, const QString& file)>;

    TRecoveryOffer(TTableDocument& document, TRegManager& store, TUserQuestions& questions,
                   TSay say, TRestored restored);

    // What the offer says of a recovery file: where the table came from, when it last changed,
    // its size and its first texts.
    static QString Describe(const QString& path);

    // Adds the store's item that lists the files the user no longer wants to be asked about.
    static void ConfigureStore(TRegManager& store);

    // True when a table was restored.
    bool Offer();

    // How a broken file is moved aside: TRecoveryKeeper::KeepAside unless a test says.
    std::function<QString(const QString& path)> MoveAside;

private:
    void OfferBroken(const QString& path, const QString& reason);
    void OfferTable(const QString& orphan);
    void Discard(const QString& path);
    bool Ignored(const QString& path);
    void Ignore(const QString& path);

    TTableDocument& FDocument;
    TRegManager& FStore;
    TUserQuestions& FQuestions;
    TSay FSay;
    TRestored FRestored;
    bool FHasRestored = false;
    int FLater = 0;  // tables left for the next start
};
