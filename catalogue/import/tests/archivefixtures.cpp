/*
 * Builds the archives and the program folder that the archive import tests work with. Some
 * archives are written byte by byte from RawMember lists: stored RAR 4, ZIP and CAB files, made of
 * little-endian fields from Put16 and Put32, with checksums from Crc32. Others are made by Run,
 * which starts the system's zip, 7za or gcab inside a folder and passes that folder's entries as
 * relative names from EntriesOf. AppFolder points the program's globals at a temporary folder,
 * links the real unpackers into its tools folder, answers message boxes through a hook and opens
 * an empty catalogue as goDB; its destructor undoes both. MakeNestedRar combines both kinds of
 * archive into one RAR that holds archives inside it.
 */
#include "archivefixtures.h"

#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modmain.h"
#include "catalogue/import/frmprocess.h"
#include "platform/gui/msgbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

namespace tv::test {

namespace {

// Table-driven reflected CRC-32, starting from all ones and ending with a final XOR of all ones.
// Here it checks ZIP members and RAR members in full, and RAR headers by its low half. The table
// is a static array that is built on the first call: an unfilled array is all zeros, so a zero
// second entry marks it as not yet built.
quint32 Crc32(const QByteArray& data)
{
    static quint32 table[256] = {};
    if (table[1] == 0)
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    quint32 crc = 0xFFFFFFFFu;
    // Each byte picks a table entry by the low byte of crc XOR the input byte, and the rest of crc
    // shifts down by 8 bits.
    for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Little-endian, low byte first: 0x1234 is written as 0x34 then 0x12.
void Put16(QByteArray& out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); }
// The low half goes first, so the whole value is little-endian: 0x04034b50 becomes the bytes 50 4b
// 03 04.
void Put32(QByteArray& out, quint32 v)
{
    Put16(out, quint16(v & 0xFFFF));
    Put16(out, quint16(v >> 16));
}

// A RAR block: CRC16 (low half of the CRC32 of everything after it), type, flags, size.
QByteArray RarBlock(quint8 type, quint16 flags, const QByteArray& body)
{
    QByteArray head;
    head.append(char(type));
    Put16(head, flags);
    // The size counts the CRC (2 bytes), the type (1), the flags (2) and the size itself (2),
    // which makes 7, plus the body. The main header's 6-byte body therefore gives 13.
    Put16(head, quint16(7 + body.size()));
    head.append(body);
    QByteArray block;
    Put16(block, quint16(Crc32(head) & 0xFFFF));
    return block + head;
}

bool Save(const QString& path, const QByteArray& data)
{
    // Missing parent folders are created first. The call succeeds only if the file opens and every
    // byte is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool Run(const QString& program, const QStringList& args, const QString& cwd)
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    // Standard input comes from the null device, so a program that reads input gets end of file at
    // once instead of waiting.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    // Success needs all three: an end within 60 seconds, a normal exit and exit code 0. A crash, a
    // time-out or a failed start gives false.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList EntriesOf(const QString& folder)
{
    QStringList names;
    // Hidden entries are included and "." and ".." are left out. These are bare names, meant for a
    // program that runs inside the folder.
    for (const QString& n : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        names << n;
    return names;
}

} // namespace

bool WriteStoredRar(const QString& path, const std::vector<RawMember>& members)
{
    // The length argument keeps the marker's final zero byte, which a plain C string would end at.
    QByteArray out("Rar!\x1a\x07\x00", 7);
    // The main header body is six zero bytes.
    QByteArray main;
    Put16(main, 0);
    Put32(main, 0);
    out += RarBlock(0x73, 0, main);
    for (const RawMember& m : members) {
        // Folder members carry no data, even when data is given.
        const QByteArray data = m.folder ? QByteArray() : m.data;
        QByteArray body;
        Put32(body, quint32(data.size()));  // packed size
        Put32(body, quint32(data.size()));  // unpacked size
        body.append(char(2));                // host: the old desktop platform, "\" separators
        Put32(body, Crc32(data));
        Put32(body, 0x5A210000);             // DOS time stamp
        body.append(char(20));               // version needed
        body.append(char(0x30));             // method: stored
        Put16(body, quint16(m.name.size()));
        Put32(body, m.folder ? 0x10 : 0x20);  // attributes: folder / archive
        body.append(m.name);
        const quint16 flags = 0x8000 | (m.folder ? 0x00E0 : 0);
        // Each file header is followed directly by the member's bytes, since the method is stored.
        out += RarBlock(0x74, flags, body) + data;
    }
    // The end block has no body, so it is just the 7-byte header.
    out += RarBlock(0x7B, 0x4000, QByteArray());
    return Save(path, out);
}

namespace {

// A CAB of one folder without compression: header, folder, the members' entries, then one data
// block of all their bytes, with `checksum` (0: none) and the unpacked size `unpacked` (-1: the
// block's own size).
bool WriteCab(const QString& path, const std::vector<RawMember>& members, quint32 checksum, int unpacked)
{
    QByteArray files, data;
    for (const RawMember& m : members) {
        Put32(files, quint32(m.data.size()));
        // The offset is the number of bytes of the earlier members, so members of 3 and 5 bytes
        // sit at 0 and 3.
        Put32(files, quint32(data.size()));  // offset in the folder
        Put16(files, 0);                     // folder
        Put16(files, 0x5D8D);                // DOS date and time
        Put16(files, 0x9ED5);
        Put16(files, 0x20);                  // attributes: archive
        files += m.name + '\0';
        data += m.data;
    }
    // The 36-byte header below, then the 8-byte folder entry; the file entries follow, then the
    // data block.
    const quint32 filesAt = 36 + 8, dataAt = filesAt + quint32(files.size());
    QByteArray block;
    // Block layout: checksum, packed size, unpacked size, then the bytes. With unpacked at -1 the
    // two sizes are equal.
    Put32(block, checksum);
    Put16(block, quint16(data.size()));
    Put16(block, quint16(unpacked < 0 ? data.size() : unpacked));
    block += data;
    QByteArray out("MSCF", 4);
    Put32(out, 0);
    // The cabinet's size runs up to the end of its single data block.
    Put32(out, dataAt + quint32(block.size()));
    Put32(out, 0);
    Put32(out, filesAt);
    Put32(out, 0);
    out.append(char(3)).append(char(1));  // format version 1.3
    Put16(out, 1);                        // folders
    Put16(out, quint16(members.size()));
    Put16(out, 0);                        // flags
    Put16(out, 0);                        // set
    Put16(out, 0);                        // number in the set
    Put32(out, dataAt);                   // the folder: its first block,
    Put16(out, 1);                        // one block,
    Put16(out, 0);                        // stored
    return Save(path, out + files + block);
}

} // namespace

bool WriteStoredCab(const QString& path, const std::vector<RawMember>& members)
{
    // No checksum, and an unpacked size equal to the packed one.
    return WriteCab(path, members, 0, -1);
}

bool WriteCabWithDamagedBlock(const QString& path, const std::vector<RawMember>& members)
{
    return WriteCab(path, members, 0xDEADBEEF, 0x1800);
}

bool WriteStoredZip(const QString& path, const std::vector<RawMember>& members)
{
    QByteArray out, central;
    for (const RawMember& m : members) {
        // Folder members get no data, even when data is given.
        const QByteArray data = m.folder ? QByteArray() : m.data;
        // The local header's position, which the central entry points back to.
        const quint32 offset = quint32(out.size());
        const quint32 crc = Crc32(data);
        // The fields shared by the local header and the central entry are built once, so the two
        // always agree.
        QByteArray common;
        Put16(common, 10);  // version needed
        Put16(common, 0);   // flags
        Put16(common, 0);   // stored
        Put32(common, 0x5A210000);
        Put32(common, crc);
        Put32(common, quint32(data.size()));
        Put32(common, quint32(data.size()));
        Put16(common, quint16(m.name.size()));
        Put16(common, 0);  // extra
        Put32(out, 0x04034b50);
        out += common + m.name + data;
        // Unix type and permission bits: 0120777 for a link, 040755 for a folder, otherwise a
        // regular file with the given bits or 0644. For example, mode 0755 gives 0100755.
        const quint32 mode = m.symlink ? 0120777 : m.folder ? 040755 : 0100000 | (m.mode ? m.mode : 0644);
        Put32(central, 0x02014b50);
        Put16(central, 0x031E);  // made by: Unix
        central += common;
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        // The Unix mode goes in the high 16 bits of the external attributes; folders also set 0x10
        // in the low ones.
        Put32(central, mode << 16 | (m.folder ? 0x10 : 0));
        Put32(central, offset);
        central += m.name;
    }
    // The central directory starts where the last member's data ends.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    // End record: both disk numbers 0, the member count twice, the directory's size and offset,
    // and a zero-length comment.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, quint16(members.size()));
    Put16(out, quint16(members.size()));
    Put32(out, quint32(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return Save(path, out);
}

bool MakeZip(const QString& archive, const QString& folder, bool store)
{
    // -q keeps zip quiet, -r recurses into folders and -X leaves out extra file attributes; -0
    // stores without compression.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-X")};
    if (store) args << QStringLiteral("-0");
    args << archive;
    // zip runs inside the folder with the folder's entries as arguments, so member names are
    // relative to it.
    return Run(QStringLiteral("zip"), args + EntriesOf(folder), folder);
}

bool Make7z(const QString& archive, const QString& folder)
{
    // "a" adds files and -bd turns off the progress indicator. "--" ends the switches, so an entry
    // whose name begins with "-" is read as a file.
    return Run(QStringLiteral("7za"),
               QStringList{QStringLiteral("a"), QStringLiteral("-bd"), archive, QStringLiteral("--")} +
                   EntriesOf(folder),
               folder);
}

bool Make7zWithPassword(const QString& archive, const QString& folder, bool hideNames)
{
    QStringList args{QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-pgeheim")};
    // -mhe=on encrypts the archive headers as well, so the member list cannot be read without the
    // password.
    if (hideNames) args << QStringLiteral("-mhe=on");
    return Run(QStringLiteral("7za"), args << archive << QStringLiteral("--") << EntriesOf(folder), folder);
}

bool MakeCab(const QString& archive, const QString& folder)
{
    QStringList files;
    // Only files are listed, recursively and relative to the folder; an empty folder does not
    // reach the CAB.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // -c creates the cabinet and -z compresses it.
    return Run(QStringLiteral("gcab"), QStringList{QStringLiteral("-c"), QStringLiteral("-z"), archive} + files,
               folder);
}

bool MakeZipBomb(const QString& archive, int files, int megabytesEach)
{
    // The scratch folder and its zero files are removed when the function returns, after 7za has
    // read them, so only the archive remains.
    QTemporaryDir scratch;
    // For example, 2 files of 8 MiB give 16 MiB of zeros.
    for (int i = 1; i <= files; ++i)
        if (!Save(scratch.path() + QStringLiteral("/ZERO%1.BIN").arg(i), QByteArray(megabytesEach * 1048576, '\0')))
            return false;
    QDir().mkpath(QFileInfo(archive).absolutePath());
    // -tzip forces the ZIP format whatever the name, and -mx=9 asks for the strongest compression.
    return Run(QStringLiteral("7za"),
               QStringList{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx=9"), QStringLiteral("-bd"),
                           archive, QStringLiteral("--")} +
                   EntriesOf(scratch.path()),
               scratch.path());
}

QByteArray ListingThroughReal7za(const QByteArray& script)
{
    // The position just after the first newline. A script without a newline gives 0, so the
    // inserted line goes first.
    const qsizetype firstLine = script.indexOf('\n') + 1;
    // When the first argument is "l", the script hands the whole call to /usr/bin/7za through
    // exec; any other command reaches the rest of the script.
    return script.left(firstLine) + "[ \"$1\" = l ] && exec /usr/bin/7za \"$@\"\n" + script.mid(firstLine);
}

std::unique_ptr<frmProcess> LoadedJob(clsFileManager& fm, int action, const QString& startPath)
{
    gcolWindows.clear();
    auto job = std::make_unique<frmProcess>();
    job->Action = action;
    job->StartPath = startPath;
    job->mFileManager = &fm;
    // Only Form_Load runs here; the caller starts the job with Form_Activate.
    job->Form_Load();
    return job;
}

bool WriteFile(const QString& path, const QByteArray& data) { return Save(path, data); }

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray AtrImage(int size, char fill)
{
    QByteArray a(size, fill);
    // size must be at least 2, because the first two bytes are overwritten and the rest keep the
    // fill.
    a[0] = char(0x96);
    a[1] = char(0x02);
    return a;
}

QByteArray Compressible(const QByteArray& seed, int size)
{
    QByteArray a;
    while (a.size() < size) a += seed;
    return a.left(size);
}

AppFolder::AppFolder(bool with7za, bool withUnrar)
{
    // The paths come first, because gtTempPath and gtToolsPath, used below, are set from them.
    InitProgramPaths(dir_.path());
    InitProgramValues();
    // These two globals are reset, since tests change them.
    gtImportFiles = kDefaultImportFiles;
    gtSkipZipSize = kDefaultSkipZipSize;
    QDir().mkpath(gtTempPath);
    QDir().mkpath(gtToolsPath);
    // Links to the system programs. Without a link the tool is missing from the tools folder as
    // the program sees it.
    if (with7za) QFile::link(QStringLiteral("/usr/bin/7za"), gtToolsPath + QStringLiteral("7za"));
    if (withUnrar) QFile::link(QStringLiteral("/usr/bin/unrar"), gtToolsPath + QStringLiteral("unrar"));
    // The hook records each prompt and title and returns answer as it stands at call time, so a
    // test can change answer later.
    SetMsgBoxHook([this](const QString& prompt, int, const QString& title) {
        boxes << prompt;
        titles << title;
        return answer;
    });
    DbError error;
    QDir().mkpath(path(QStringLiteral("db")));
    goDB = CreateCatalogue(path(QStringLiteral("db/Test.MDB")), QByteArray(), &error);
}

AppFolder::~AppFolder()
{
    // The catalogue is closed and the hook removed; dir_ then deletes the folder with everything
    // in it.
    CloseDB();
    SetMsgBoxHook(nullptr);
}

QString AppFolder::path(const QString& relative) const
{
    // With no argument the path is the root itself; otherwise the relative part is joined with
    // "/".
    return relative.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + relative;
}

} // namespace tv::test

namespace tv::test {

QString MakeNestedRar(const QString& folder, std::vector<NestedMember>* members)
{
    const QString work = folder + QStringLiteral("/work");
    // Writes under work and returns the content, so the expected bytes can be kept.
    const auto file = [&](const QString& rel, const QByteArray& data) {
        WriteFile(work + QLatin1Char('/') + rel, data);
        return data;
    };
    const QByteArray game = AtrImage(720, 'g');
    const QByteArray readme = Compressible("read me ");
    const QByteArray bas = Compressible("10 PRINT ");
    const QByteArray dash = Compressible("dash ");
    const QByteArray manual = Compressible("manual page ", 70000);
    const QByteArray deep = file(QStringLiteral("inner/DEEP.XEX"), Compressible("deep xex "));
    const QByteArray pic = file(QStringLiteral("pack/SUB/PIC.PNG"), Compressible("picture "));
    const QByteArray at = file(QStringLiteral("pack/@LIST.TXT"), Compressible("at list "));
    // This content lacks the ATR signature. It is packed into PACK.ZIP but absent from members.
    file(QStringLiteral("pack/BAD.ATR"), Compressible("not an atr "));
    const QByteArray com = file(QStringLiteral("tools/T.COM"), Compressible("com file "));
    const QByteArray xfd = file(QStringLiteral("cab/D.XFD"), Compressible("xfd disk "));
    // unrar-free takes a RAR for a ZIP when it finds a ZIP's end record in its last 64 KiB:
    // a large member after the ZIP keeps that record out of reach.
    if (!MakeZip(work + QStringLiteral("/pack/INNER.ZIP"), work + QStringLiteral("/inner"), true) ||
        !MakeZip(work + QStringLiteral("/PACK.ZIP"), work + QStringLiteral("/pack")) ||
        !Make7z(work + QStringLiteral("/TOOLS.7Z"), work + QStringLiteral("/tools")) ||
        !MakeCab(work + QStringLiteral("/DISKS.CAB"), work + QStringLiteral("/cab")))
        return QString();
    const QString rar = folder + QStringLiteral("/in/OUTER.RAR");
    // Names use "\" separators; DOCS has its own folder entry, while A2\X.BAS has none. MANUAL.PDF
    // comes last at 70000 bytes, more than 65536, so the last 64 KiB holds none of PACK.ZIP's
    // bytes.
    if (!WriteStoredRar(rar, {{"GAME.ATR", game},
                              {"DOCS", {}, true},
                              {"DOCS\\README.TXT", readme},
                              {"A2\\X.BAS", bas},
                              {"-R.TXT", dash},
                              {"PACK.ZIP", ReadFile(work + QStringLiteral("/PACK.ZIP"))},
                              {"TOOLS.7Z", ReadFile(work + QStringLiteral("/TOOLS.7Z"))},
                              {"DISKS.CAB", ReadFile(work + QStringLiteral("/DISKS.CAB"))},
                              {"MANUAL.PDF", manual}}))
        return QString();
    *members = {
        {QStringLiteral("X.BAS"), QStringLiteral("A2\\X.BAS"), bas, 7},
        {QStringLiteral("D.XFD"), QStringLiteral("DISKS.CAB\\D.XFD"), xfd, 8},
        {QStringLiteral("README.TXT"), QStringLiteral("DOCS\\README.TXT"), readme, 18},
        {QStringLiteral("GAME.ATR"), QStringLiteral("GAME.ATR"), game, 1},
        {QStringLiteral("-R.TXT"), QStringLiteral("-R.TXT"), dash, 18},
        {QStringLiteral("MANUAL.PDF"), QStringLiteral("MANUAL.PDF"), manual, 19},
        {QStringLiteral("@LIST.TXT"), QStringLiteral("PACK.ZIP\\@LIST.TXT"), at, 18},
        {QStringLiteral("DEEP.XEX"), QStringLiteral("PACK.ZIP\\INNER.ZIP\\DEEP.XEX"), deep, 11},
        {QStringLiteral("PIC.PNG"), QStringLiteral("PACK.ZIP\\SUB\\PIC.PNG"), pic, 20},
        {QStringLiteral("T.COM"), QStringLiteral("TOOLS.7Z\\T.COM"), com, 2},
    };
    return rar;
}

} // namespace tv::test
