#include "RecoveryOffer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "ErrorBox.h"
#include "Files.h"
#include "RecoveryKeeper.h"
#include "RecoveryMarkupReader.h"
#include "RegFiler.h"
#include "RegManager.h"
#include "TableDocument.h"

namespace {

constexpr const char* kIgnoredItem = "IgnoredRecoveryFiles";
// Each is a file the user gave up on; a hand-edited list of millions is never read whole.
constexpr std::int32_t kMaxIgnored = 100;

// A file is known by its name, size and time: a new copy under an old name is asked about again.
std::string Identity(const QString& path) {
    const QFileInfo file(path);
    return QStringLiteral("%1|%2|%3")
        .arg(file.fileName())
        .arg(file.size())
        .arg(file.lastModified().toMSecsSinceEpoch())
        .toStdString();
}

}  // namespace

TRecoveryOffer::TRecoveryOffer(TTableDocument& document, TRegManager& store,
                               TUserQuestions& questions, TSay say, TRestored restored)
    : MoveAside(&TRecoveryKeeper::KeepAside),
      FDocument(document),
      FStore(store),
      FQuestions(questions),
      FSay(std::move(say)),
      FRestored(std::move(restored)) {}

void TRecoveryOffer::ConfigureStore(TRegManager& store) {
    store.RegItems().Add({kIgnoredItem, "Recovery", kIgnoredItem, ""});
}

bool TRecoveryOffer::Offer() {
    // A recovery file whose reading never finished (it crashed the window, or the window was
    // killed) is never read again: the user throws it away or keeps it aside.
    for (const QString& broken : TRecoveryKeeper::Interrupted()) {
        if (!Ignored(broken)) {
            OfferBroken(broken, QStringLiteral(
                                    "前回、この控えを読み込んでいる途中でプログラムが終了しました。"));
        }
    }
    QStringList orphans = TRecoveryKeeper::Orphans();
    orphans.erase(std::remove_if(orphans.begin(), orphans.end(),
                                 [this](const QString& path) { return Ignored(path); }),
                  orphans.end());
    for (const QString& orphan : orphans) {
        OfferTable(orphan);
    }
    if (FLater > 0) {
        FSay.Note(
            QStringLiteral("復元していない表が %1 件あります。次に起動したときにもう一度尋ねます")
                .arg(FLater));
    }
    return FHasRestored;
}

void TRecoveryOffer::OfferTable(const QString& orphan) {
    // Marked before a byte of it is read, even to describe it: a file that crashes the window
    // is never offered again.
    const QString marked = TRecoveryKeeper::MarkRestoring(orphan);
    TTableContent content;
    TRecoveryOrigin origin;
    try {
        const std::string bytes = ReadRegularFileBytes(marked.toStdString());
        content = ReadRecoveryMarkup(bytes);
        origin = ReadRecoveryOrigin(bytes);
    } catch (const std::exception& e) {
        OfferBroken(marked, QStringLiteral("この控えを読み込めませんでした: %1")
                                .arg(TErrorBox::MessageOf(e)));
        return;
    }
    switch (FQuestions.AskToRecover(marked, !FHasRestored)) {
        case TRecoveryAnswer::raRestore:
            if (!FHasRestored) {
                try {
                    FDocument.LoadContent(std::move(content));
                } catch (const std::exception& e) {
                    OfferBroken(marked, QStringLiteral("この控えを読み込めませんでした: %1")
                                            .arg(TErrorBox::MessageOf(e)));
                    return;
                }
                FHasRestored = true;
                FRestored(origin, marked);
                return;
            }
            [[fallthrough]];  // a second table waits for a window of its own
        case TRecoveryAnswer::raLater:
            // Back under the name of the window that left it: offered again at the next start.
            if (marked != orphan && !QFile::rename(marked, orphan)) {
                FSay.Warn(
                    QStringLiteral("復元用の控え %1 を元の名前に戻せませんでした。")
                        .arg(QDir::toNativeSeparators(marked)));
            }
            ++FLater;
            return;
        case TRecoveryAnswer::raDiscard:
            Discard(marked);
            return;
    }
}

void TRecoveryOffer::OfferBroken(const QString& path, const QString& reason) {
    switch (FQuestions.AskAboutBrokenRecovery(path, reason)) {
        case TBrokenRecoveryAnswer::baKeepAside:
            try {
                const QString aside = MoveAside(path);
                FSay.Note(QStringLiteral("壊れた復元ファイルを %1 として残しました")
                                    .arg(QDir::toNativeSeparators(aside)));
            } catch (const std::exception& e) {
                // Kept where it is: the user asked to keep it, and the next start offers the
                // way out.
                FSay.Warn(
                    QStringLiteral("壊れた復元ファイルを別の名前で残せませんでした: %1\n"
                                   "ファイルは %2 にそのまま残してあります。")
                        .arg(TErrorBox::MessageOf(e), QDir::toNativeSeparators(path)));
            }
            return;
        case TBrokenRecoveryAnswer::baDiscard:
            Discard(path);
            return;
        case TBrokenRecoveryAnswer::baNeverAsk:
            Ignore(path);
            return;
    }
}

void TRecoveryOffer::Discard(const QString& path) {
    QFile file(path);
    if (!file.remove()) {
        FSay.Warn(QStringLiteral("復元用の控え %1 を削除できませんでした: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

bool TRecoveryOffer::Ignored(const QString& path) {
    std::vector<std::string> ignored;
    try {
        FStore.Filer(kIgnoredItem).ReadStrings(ignored, kMaxIgnored);
    } catch (const std::exception&) {
        // A store that cannot be read asks again: asking too often loses nothing.
        return false;
    }
    return std::find(ignored.begin(), ignored.end(), Identity(path)) != ignored.end();
}

void TRecoveryOffer::Ignore(const QString& path) {
    try {
        const TFileLock lock = FStore.LockForUpdate();
        std::vector<std::string> ignored;
        FStore.Filer(kIgnoredItem).ReadStrings(ignored, kMaxIgnored);
        // Files that are gone need no entry any more.
        std::erase_if(ignored, [&](const std::string& entry) {
            const QString name = QString::fromStdString(entry.substr(0, entry.find('|')));
            return !QFileInfo::exists(QFileInfo(path).absoluteDir().filePath(name));
        });
        ignored.push_back(Identity(path));
        FStore.Filer(kIgnoredItem).WriteStrings(ignored);
        FSay.Note(QStringLiteral("%1 については今後尋ねません（ファイルは残してあります）")
                            .arg(QDir::toNativeSeparators(path)));
    } catch (const std::exception& e) {
        FSay.Warn(QStringLiteral("尋ねないことを設定に記録できませんでした: %1")
                            .arg(TErrorBox::MessageOf(e)));
    }
}

QString TRecoveryOffer::Describe(const QString& path) {
    const QFileInfo file(path);
    QStringList lines;
    try {
        const std::string bytes = ReadRegularFileBytes(path.toStdString());
        const TRecoveryOrigin origin = ReadRecoveryOrigin(bytes);
        const TTableContent content = ReadRecoveryMarkup(bytes);
        lines << QStringLiteral("元の表: %1")
                     .arg(!origin.FileName.empty()
                              ? QDir::toNativeSeparators(QString::fromStdString(origin.FileName))
                          : origin.Clipboard ? QStringLiteral("クリップボードから")
                                             : QStringLiteral("新しい表"));
        lines << QStringLiteral("最後の変更: %1")
                     .arg(file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        std::size_t columns = 0;
        QStringList texts;
        for (const TTableRowContent& row : content.Rows) {
            columns = std::max(columns, row.Texts.size());
            for (std::size_t c = 0; c < row.Texts.size() && texts.size() < 3; ++c) {
                const bool covered =
                    c < row.Cells.size() && row.Cells[c].Cover != TCellCover::ccNone;
                const QString text = QString::fromStdString(row.Texts[c]).simplified();
                if (!covered && !text.isEmpty()) {
                    // A long text is cut: the first words are enough to know the table by.
                    texts << QStringLiteral("「%1」").arg(text.size() > 20 ? text.left(20) + "…"
                                                                           : text);
                }
            }
        }
        lines << QStringLiteral("大きさ: %1 行 × %2 列").arg(content.Rows.size()).arg(columns);
        if (!texts.isEmpty()) {
            lines << QStringLiteral("最初の文字列: %1").arg(texts.join(QStringLiteral(" ")));
        }
    } catch (const std::exception& e) {
        lines << QStringLiteral("中身を読み取れません: %1").arg(TErrorBox::MessageOf(e));
    }
    lines << QStringLiteral("復元用の控え: %1").arg(QDir::toNativeSeparators(path));
    return lines.join('\n');
}
