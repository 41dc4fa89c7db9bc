/*
 * Tests the tv file helpers against real trees built in temporary folders: listing, walking,
 * ordering, deleting, creating, moving, and the file and folder tests. Each test builds its files
 * with std::filesystem and touch, then compares what tv reports with what it built. Names whose
 * bytes are not valid UTF-8 come from makeLatin1Name and must come back byte for byte through
 * FromFsPath and ToFsPath. Links lead out of the tree and back into it, so walking and deleting
 * are checked not to follow them.
 */
#include "platform/system/files.h"
#include "platform/system/textfile.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Written in binary, so the file's size is the byte count of content: "ATR" gives the size 3 that
// the first test expects.
void touch(const fs::path& p, const char* content = "x")
{
    std::ofstream(p, std::ios::binary) << content;
}

fs::path root(const QTemporaryDir& dir) { return fs::path(dir.path().toStdString()); }

// A file whose name is not valid UTF-8, as archives from the old platform often give.
fs::path makeLatin1Name(const fs::path& folder) { return folder / std::string("K\xf6nig.atr"); }

} // namespace

TEST(Files, NamesThatAreNotUtf8SurviveTheRoundTrip)
{
    QTemporaryDir dir;
    touch(makeLatin1Name(root(dir)), "ATR");
    std::vector<tv::FolderEntry> entries;
    ASSERT_TRUE(tv::ListFolder(dir.path(), entries));
    ASSERT_EQ(entries.size(), 1u);
    // The byte that is not UTF-8 is expected as the single code unit 0xDC00 plus that byte (0xF6
    // gives 0xDCF6), and ToFsPath must turn the name back into the bytes on disk.
    EXPECT_EQ(entries[0].name, QStringLiteral("K") + QChar(0xDCF6) + QStringLiteral("nig.atr"));
    EXPECT_EQ(tv::ToFsPath(entries[0].path), makeLatin1Name(root(dir)));
    EXPECT_TRUE(tv::IsFile(entries[0].path));
    EXPECT_EQ(entries[0].size, 3);
    QString text;
    ASSERT_TRUE(tv::ReadTextFile(entries[0].path, text));
    EXPECT_EQ(text, QStringLiteral("ATR"));

    // Each case is raw bytes, valid UTF-8 or not. The round trip through QString must give the
    // same bytes back.
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"plain", "Spiele/abc.atr"},
        {"umlaut and emoji", "Gr\xc3\xb6\xc3\x9f" "e \xf0\x9f\x98\x80"},
        {"latin-1 byte", "K\xf6nig"},
        {"overlong and cut sequences", "\xc0\xaf-\xe2\x82"},
        {"encoded surrogate", "\xed\xb3\xb6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // native() compares the byte strings themselves, so any changed byte fails, even one that
        // would look the same.
        EXPECT_EQ(tv::ToFsPath(tv::FromFsPath(fs::path(c.bytes))).native(), c.bytes);
    }
}

TEST(Files, WalkSeesEveryEntryAndNeverFollowsLinks)
{
    QTemporaryDir dir, outside;
    const fs::path r = root(dir);
    fs::create_directories(r / "b" / "inner");
    touch(r / "a.txt");
    touch(r / "b" / "inner" / "c.atr");
    touch(r / "noext");
    touch(makeLatin1Name(r / "b"));
    touch(root(outside) / "secret.txt");
    // One link leads to a folder outside the tree, whose file must never be listed. The other
    // leads from b back to the root, which would loop if it were followed.
    fs::create_directory_symlink(root(outside), r / "link");
    fs::create_directory_symlink(r, r / "b" / "loop");

    QStringList seen;
    ASSERT_TRUE(tv::WalkFolder(dir.path(), [&](const tv::FolderEntry& e) {
        // Each entry is recorded relative to the root (the +1 drops the separator) and marked "
        // ->" for a link or "/" for a folder, so one list shows both kind and order.
        seen << e.path.mid(dir.path().size() + 1) + (e.isLink ? QStringLiteral(" ->") : e.isFolder ? QStringLiteral("/") : QString());
        return true;
    }));
    const QString latin = QStringLiteral("b/K") + QChar(0xDCF6) + QStringLiteral("nig.atr");
    // A folder's contents follow it directly, before its next sibling. The links are listed but
    // not entered, and secret.txt never appears.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b/"), QStringLiteral("b/inner/"),
                                 QStringLiteral("b/inner/c.atr"), latin, QStringLiteral("b/loop ->"),
                                 QStringLiteral("link ->"), QStringLiteral("noext")}));

    int visits = 0;
    // The callback returns false on its second call, so the walk must stop there and return false,
    // with exactly 2 visits.
    EXPECT_FALSE(tv::WalkFolder(dir.path(), [&](const tv::FolderEntry&) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
    QString error;
    EXPECT_FALSE(tv::WalkFolder(dir.filePath(QStringLiteral("missing")), [](const tv::FolderEntry&) { return true; }, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A listing gives each entry's kind, and a regular file's size unless it is told to skip sizes.
TEST(Files, ListingGivesKindsAndSizesOrSkipsSizes)
{
    QTemporaryDir dir;
    const fs::path r = root(dir);
    touch(r / "five.xex", "12345");
    fs::create_directory(r / "folder");
    fs::create_symlink(r / "five.xex", r / "link.xex");
    // The same tree is listed once for each FolderSizes mode. Only the regular file's size
    // changes, from 5 bytes to -1.
    for (const auto sizes : {tv::FolderSizes::Read, tv::FolderSizes::Skip}) {
        SCOPED_TRACE(sizes == tv::FolderSizes::Read ? "sizes read" : "sizes skipped");
        std::vector<tv::FolderEntry> entries;
        ASSERT_TRUE(tv::ListFolder(dir.path(), entries, nullptr, sizes));
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].name, QStringLiteral("five.xex"));
        EXPECT_EQ(entries[0].size, sizes == tv::FolderSizes::Read ? 5 : -1);
        EXPECT_FALSE(entries[0].isFolder || entries[0].isLink);
        EXPECT_EQ(entries[1].name, QStringLiteral("folder"));
        EXPECT_TRUE(entries[1].isFolder);
        EXPECT_EQ(entries[2].name, QStringLiteral("link.xex"));
        // The link points to a file, so it is reported as a link and not as a folder.
        EXPECT_TRUE(entries[2].isLink);
        EXPECT_FALSE(entries[2].isFolder);
    }
}

// A listing's order: names without regard to case (folded to lower case, as "_" before "b"
// shows), shorter before longer, and names that differ only in case by their code units.
TEST(Files, ListingOrder)
{
    struct Case {
        const char* first;
        const char* second;
    };
    // In each pair the first name must list before the second. The loop below checks both orders
    // and a name against itself.
    const Case cases[] = {
        {"apple", "Banana"},   {"a_b", "aB"},       {"ABC", "abc"},      {"abc", "abcd"},
        {"F00009.XEX", "f00010.atr"}, {"apfel", "\u00c4pfel"}, {"\u00c4a", "\u00e4b"}, {"X\u00c4", "x\u00e4"},
        {"A\u00c9", "a\u00e9"}, {"a\u00e9z", "A\u00c9\u00e9"}, {"Z", "\u00e9"},  {"z", "\U0001F600"},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.first), b = QString::fromUtf8(c.second);
        SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
        EXPECT_TRUE(tv::ListedBefore(a, b));
        EXPECT_FALSE(tv::ListedBefore(b, a));
        EXPECT_FALSE(tv::ListedBefore(a, a));
    }
    // Every pair of names in the order of the whole names' case-blind comparison.
    QStringList names;
    for (const Case& c : cases) names << QString::fromUtf8(c.first) << QString::fromUtf8(c.second);
    for (const QString& a : names)
        for (const QString& b : names) {
            const int whole = a.compare(b, Qt::CaseInsensitive);
            // The case-blind comparison decides first. Only when it gives 0 does QString's
            // code-unit order decide, which puts "ABC" before "abc".
            EXPECT_EQ(tv::ListedBefore(a, b), whole != 0 ? whole < 0 : a < b) << a.toStdString() << " / " << b.toStdString();
        }
}

TEST(Files, DeleteRemovesLinksNotTheirTargets)
{
    QTemporaryDir dir, outside;
    const fs::path r = root(dir);
    fs::create_directories(r / "A1" / "sub");
    touch(makeLatin1Name(r / "A1" / "sub"));
    touch(root(outside) / "keep.txt");
    fs::create_directory_symlink(root(outside), r / "A1" / "sub" / "link");
    // Inside A1/sub a link leads to the outside folder, and another link leads to a file out
    // there. Deleting must remove the links and leave keep.txt.
    fs::create_symlink(root(outside) / "keep.txt", r / "filelink");

    EXPECT_TRUE(tv::DeletePath(dir.filePath(QStringLiteral("filelink"))));
    EXPECT_TRUE(tv::DeletePath(dir.filePath(QStringLiteral("A1"))));
    EXPECT_FALSE(fs::exists(r / "A1"));
    // symlink_status looks at the link itself. A plain exists would follow the link to its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(r / "filelink")));
    EXPECT_TRUE(fs::exists(root(outside) / "keep.txt"));
    // A path that does not exist still counts as deleted.
    EXPECT_TRUE(tv::DeletePath(dir.filePath(QStringLiteral("never-there"))));
}

TEST(Files, TestsCreateAndMove)
{
    QTemporaryDir dir;
    const fs::path r = root(dir);
    touch(r / "file");
    fs::create_directory(r / "folder");
    // A broken link is neither a file nor a folder, the same as a missing name or an empty path.
    fs::create_symlink(r / "missing", r / "broken");
    struct Case { const char* name; bool isFile; bool isFolder; };
    const Case cases[] = {
        {"file", true, false}, {"folder", false, true}, {"broken", false, false}, {"none", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name stands for an empty QString, not for the temporary folder.
        const QString p = *c.name ? dir.filePath(QString::fromUtf8(c.name)) : QString();
        EXPECT_EQ(tv::IsFile(p), c.isFile);
        EXPECT_EQ(tv::IsFolder(p), c.isFolder);
    }

    EXPECT_TRUE(tv::CreateFolder(dir.filePath(QStringLiteral("x/y/z"))));
    EXPECT_TRUE(tv::IsFolder(dir.filePath(QStringLiteral("x/y/z"))));
    QString error;
    // This fails because "file" is a regular file, so no folder can be made under it.
    EXPECT_FALSE(tv::CreateFolder(dir.filePath(QStringLiteral("file/sub")), &error));

    touch(r / "other", "other");
    // A move onto an existing name fails and leaves the target's content as it was, as the read
    // below shows.
    EXPECT_FALSE(tv::MovePath(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("other")), &error));
    EXPECT_FALSE(error.isEmpty());
    QString kept;
    ASSERT_TRUE(tv::ReadTextFile(dir.filePath(QStringLiteral("other")), kept));
    EXPECT_EQ(kept, QStringLiteral("other"));
    // The new name differs only in case, and the old name must be gone afterwards.
    EXPECT_TRUE(tv::MovePath(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("FILE"))));
    EXPECT_TRUE(tv::IsFile(dir.filePath(QStringLiteral("FILE"))));
    EXPECT_FALSE(tv::IsFile(dir.filePath(QStringLiteral("file"))));
}
