// The directory of an archive as a re-import reads it: a ZIP's central directory by its own
// reading, other archives through the library, and the first bytes of the members named there.
// The input's first byte chooses the archive's extension (ZIP, 7Z, RAR, CAB, by its value
// modulo 4), which chooses the reader; the rest is the archive. Every member has a name the
// import's scan could meet, and a member's first bytes come only for names asked for.
#include "fuzzinput.h"

#include "catalogue/import/archivedir.h"
#include "catalogue/import/filetype.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const QTemporaryDir dir;
    static const char* const kExtensions[] = {"zip", "7z", "rar", "cab"};
    const QString path = dir.filePath(QStringLiteral("in.") + QLatin1String(kExtensions[data[0] % 4]));
    {
        QFile file(path);
        FuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "archive written");
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const auto members = tv::ReadArchiveDirectory(path);
    if (!members) return 0;
    QSet<QByteArray> asked;
    for (const tv::ArchiveMember& m : *members) {
        FuzzCheck(!m.path.isEmpty(), "a member has a name");
        for (const QString& level : m.path.split(QLatin1Char('/')))
            FuzzCheck(!level.isEmpty() && level != QLatin1String(".") && level != QLatin1String(".."),
                      "a member's name never climbs out of its folder");
        asked.insert(m.stored);
    }
    const auto heads = tv::ReadMemberHeads(path, asked, tv::kSignatureSize);
    if (!heads) return 0;
    for (auto it = heads->constBegin(); it != heads->constEnd(); ++it) {
        FuzzCheck(asked.contains(it.key()), "a head only of a member asked for");
        FuzzCheck(it.value().size() <= tv::kSignatureSize, "a head no longer than asked");
    }
    return 0;
}
