#include "modroms.h"

#include "catalogue/core/modatari.h"
#include "catalogue/core/modlang.h"
#include "catalogue/emulators/clsemulator.h"
#include "catalogue/import/filetype.h"
#include "platform/system/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>

namespace tv {

namespace {

// Settings read from a configuration, keys in upper case; `source` names where they came from.
struct Settings {
    QHash<QString, QString> values;
    QStringList sources;
};

// Reads the "key=value" lines of a configuration file into `settings` (later ones win).
// Lines starting with "#" are comments. False when the file cannot be read.
bool ReadSettingsFile(const QString& path, Settings& settings)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || eq <= 0) continue;
        settings.values.insert(line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed());
    }
    settings.sources << path;
    return true;
}

// The value after `option` on the command line (case-insensitive when `anyCase`); "" when absent.
QString ArgumentValue(const QStringList& arguments, const QString& option, bool anyCase)
{
    QString value;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i].compare(option, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) value = arguments[i + 1];
    return value;
}

bool HasArgument(const QStringList& arguments, const QString& option)
{
    return arguments.contains(option, Qt::CaseSensitive);
}

// One ROM image a start needs: what the user reads, the settings any of which may name it, and
// the switches of the command line that ask for it (spelt as the emulator reads them, with
// whether a value follows).
struct RomSwitch {
    const char* name;
    bool takesValue = true;
};
struct RomNeed {
    QString what;
    QStringList keys;
    std::vector<RomSwitch> switches = {};
};

// A setting names an image when it is not empty and the file is there (relative paths count
// from the emulator's working folder).
bool NamesImage(const Settings& settings, const QStringList& keys, const QString& folder)
{
    for (const QString& key : keys) {
        const QString value = settings.values.value(key.toUpper());
        if (!value.isEmpty() && QFileInfo(QDir(folder), value).isFile()) return true;
    }
    return false;
}

QString HomeFolder() { return qEnvironmentVariable("HOME"); }

// atari800 ------------------------------------------------------------------------------

// The system ROM images atari800 knows by their size and CRC-32, each under the configuration
// key it names it by.
struct KnownImage {
    const char* key;
    qint64 size;
    quint32 crc;
};
constexpr KnownImage kKnownImages[] = {
    {"ROM_OS_A_NTSC", 0x2800, 0xc1b3bb02},   {"ROM_OS_A_PAL", 0x2800, 0x72b3fed4},    {"ROM_OS_B_NTSC", 0x2800, 0x0e86d61d},
    {"ROM_OS_AA00R10", 0x4000, 0xc5c11546},  {"ROM_OS_AA00R11", 0x4000, 0x1a1d7b1b},  {"ROM_OS_BB00R1", 0x4000, 0x643bcc98},
    {"ROM_OS_BB01R2", 0x4000, 0x1f9cd270},   {"ROM_OS_BB02R3", 0x4000, 0x0d477aa1},   {"ROM_OS_BB02R3V4", 0x4000, 0xd425a9cf},
    {"ROM_OS_CC01R4", 0x4000, 0x0e000b99},   {"ROM_OS_BB01R3", 0x4000, 0x29f133f7},   {"ROM_OS_BB01R4", 0x4000, 0x1eaf4002},
    {"ROM_OS_BB01R59", 0x4000, 0x45f47988},  {"ROM_OS_BB01R59A", 0x4000, 0xf0a236d3}, {"ROM_5200", 0x0800, 0x4248d3e3},
    {"ROM_5200_A", 0x0800, 0xc2ba2613},      {"ROM_BASIC_A", 0x2000, 0x4bec4de2},     {"ROM_BASIC_B", 0x2000, 0xf0202fb3},
    {"ROM_BASIC_C", 0x2000, 0x7d684184},     {"ROM_XEGAME", 0x2000, 0xbdca01fb},
};

// An image of another checksum it takes as the own ("custom") image of its size only under one
// of these names (compared in lower case).
struct NamedImage {
    const char* key;
    qint64 size;
    std::initializer_list<const char*> names;
};
const NamedImage kNamedImages[] = {
    {"ROM_400/800_CUSTOM", 0x2800,
     {"atariosa.rom", "atari_osa.rom", "atari_os_a.rom", "atariosb.rom", "atari_osb.rom", "atari_os_b.rom"}},
    {"ROM_XL/XE_CUSTOM", 0x4000, {"atarixlxe.rom", "atarixl.rom", "atari_xlxe.rom", "atari_xl_xe.rom"}},
    {"ROM_5200_CUSTOM", 0x0800, {"atari5200.rom", "atar5200.rom", "5200.rom", "5200.bin", "atari_5200.rom"}},
    {"ROM_BASIC_CUSTOM", 0x2000, {"ataribasic.rom", "ataribas.rom", "basic.rom", "atari_basic.rom"}},
};
const QString kXeGameCustomKey = QStringLiteral("ROM_XEGAME_CUSTOM");   // never found by name

// The name under which atari800 takes an own BASIC image.
const QString kBasicImageName = QStringLiteral("ataribas.rom");

quint32 Crc32(const QByteArray& data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The configuration key under which atari800 takes the file as a ROM image, "" when it takes
// it as none: a known image by its checksum, else an own one by its name.
QString Atari800ImageKey(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || (size != 0x0800 && size != 0x2000 && size != 0x2800 && size != 0x4000)) return QString();
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray data = f.readAll();
    const quint32 crc = Crc32(data);
    for (const KnownImage& image : kKnownImages)
        if (image.size == data.size() && image.crc == crc) return QString::fromLatin1(image.key);
    const QString name = QString::fromStdString(path.filename().string()).toLower();
    for (const NamedImage& image : kNamedImages)
        if (image.size == data.size())
            for (const char* known : image.names)
                if (name == QLatin1String(known)) return QString::fromLatin1(image.key);
    return QString();
}

// Every image key of atari800's configuration.
QStringList Atari800ImageKeys()
{
    QStringList keys;
    for (const KnownImage& image : kKnownImages) keys << QString::fromLatin1(image.key);
    for (const NamedImage& image : kNamedImages) keys << QString::fromLatin1(image.key);
    return keys << kXeGameCustomKey;
}

// The configuration file atari800 was told to use ("-config"), "" when none.
QString GivenConfig(const QString& folder, const QStringList& arguments)
{
    const QString given = ArgumentValue(arguments, QStringLiteral("-config"), false);
    return given.isEmpty() ? QString() : QFileInfo(QDir(folder), given).filePath();
}

// Reads the configuration atari800 reads: the file of "-config", else ".atari800.cfg" in its
// folder; then the one in the home folder, then the system's. None is there before atari800's
// first run.
void Atari800Settings(const QString& folder, const QStringList& arguments, Settings& settings)
{
    const QString name = QStringLiteral(".atari800.cfg");
    const QString given = GivenConfig(folder, arguments);
    for (const QString& path : {given.isEmpty() ? QDir(folder).filePath(name) : given, QDir(HomeFolder()).filePath(name),
                                QStringLiteral("/etc/atari800.cfg")})
        if (ReadSettingsFile(path, settings)) return;
}

// The folders atari800 searches for ROM images that its configuration does not name (all of
// them before its first run): its data folder (that of "-config", else its own folder when it
// may write there, where it then keeps its configuration, else the home folder), the system's
// folder, and its own folder with "rom" and "ROM" below it.
QStringList Atari800RomFolders(const QString& folder, const QStringList& arguments)
{
    const QString own = QDir::cleanPath(folder);
    const QString given = GivenConfig(folder, arguments);
    const QString data = !given.isEmpty()              ? QFileInfo(given).absolutePath()
                         : QFileInfo(own).isWritable() ? own
                                                       : QDir::cleanPath(HomeFolder());
    QStringList folders{data, QStringLiteral("/usr/share/atari800"), own, own + QStringLiteral("/rom"),
                        own + QStringLiteral("/ROM")};
    folders.removeDuplicates();
    return folders;
}

// Adds to `settings` the images that atari800 finds in `folders` for the keys its configuration
// leaves out, as it does at its start; the first found wins.
void AddImagesFound(const QStringList& folders, Settings& settings)
{
    const QStringList keys = Atari800ImageKeys();
    if (std::all_of(keys.cbegin(), keys.cend(), [&](const QString& k) { return settings.values.contains(k); })) return;
    for (const QString& f : folders) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(f.toStdString(), error), end; !error && it != end; it.increment(error)) {
            const QString key = Atari800ImageKey(it->path());
            if (!key.isEmpty() && !settings.values.contains(key))
                settings.values.insert(key, QString::fromStdString(it->path().string()));
        }
    }
}

// Images given on the command line count as named.
void AddImagesGiven(const QStringList& arguments, Settings& settings)
{
    const struct {
        const char* option;
        const char* key;
    } kRomOptions[] = {{"-osa_rom", "OS/A_ROM"}, {"-osb_rom", "OS/B_ROM"}, {"-xlxe_rom", "XL/XE_ROM"},
                       {"-basic_rom", "BASIC_ROM"}};
    for (const auto& o : kRomOptions) {
        const QString value = ArgumentValue(arguments, QString::fromLatin1(o.option), false);
        if (!value.isEmpty()) settings.values.insert(QString::fromLatin1(o.key), value);
    }
}

std::vector<RomNeed> Atari800Needs(const QStringList& arguments, const clsFileInfo& file, const Settings& settings)
{
    std::vector<RomNeed> needs;
    // The 400/800's OS revision matters only when the machine is a 400/800: chosen on the
    // command line, else by the configuration.
    bool machine800 = HasArgument(arguments, QStringLiteral("-atari"));
    const bool otherMachine = std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& a) {
        static const QStringList kMachines{"-xl", "-xe", "-1200", "-xegs", "-5200", "-320xe", "-rambo", "-576xe", "-1088xe"};
        return kMachines.contains(a);
    });
    if (!machine800 && !otherMachine) {
        const QString configured = settings.values.value(QStringLiteral("MACHINE_TYPE"));
        machine800 = configured == QLatin1String("Atari 400/800") || configured == QLatin1String("Atari OS/A")
                     || configured == QLatin1String("Atari OS/B");
    }
    const QString os = machine800 ? ArgumentValue(arguments, QStringLiteral("-800-rev"), false).toLower() : QString();
    const std::vector<RomSwitch> os800 = {{"-800-rev"}, {"-atari", false}};
    if (os == QLatin1String("a-ntsc")) needs.push_back({QStringLiteral("OS-A"), {"ROM_OS_A_NTSC", "OS/A_ROM"}, os800});
    if (os == QLatin1String("a-pal")) needs.push_back({QStringLiteral("OS-A"), {"ROM_OS_A_PAL", "OS/A_ROM"}, os800});
    if (os == QLatin1String("b-ntsc")) needs.push_back({QStringLiteral("OS-B"), {"ROM_OS_B_NTSC", "OS/B_ROM"}, os800});
    const QString xl = ArgumentValue(arguments, QStringLiteral("-xl-rev"), false).toLower();
    const struct {
        const char* rev;
        const char* key;
    } kXlRevisions[] = {{"10", "ROM_OS_AA00R10"}, {"11", "ROM_OS_AA00R11"}, {"1", "ROM_OS_BB00R1"},
                        {"2", "ROM_OS_BB01R2"},   {"3", "ROM_OS_BB01R3"},   {"4", "ROM_OS_BB01R4"}};
    for (const auto& r : kXlRevisions)
        if (xl == QLatin1String(r.rev))
            needs.push_back({QStringLiteral("OS-XL Rev. ") + xl, {QString::fromLatin1(r.key), "XL/XE_ROM"}, {{"-xl-rev"}}});
    const QString basicRev = ArgumentValue(arguments, QStringLiteral("-basic-rev"), false).toLower();
    for (const char* rev : {"a", "b", "c"})
        if (basicRev == QLatin1String(rev))
            needs.push_back({QStringLiteral("BASIC Rev. ") + basicRev.toUpper(),
                             {QStringLiteral("ROM_BASIC_") + basicRev.toUpper(), "BASIC_ROM"},
                             {{"-basic-rev"}}});
    // Its BASIC loader types RUN only after the real BASIC's "READY"; the built-in one says
    // "Ready". A configuration that asks for the built-in BASIC has no real one either.
    const bool builtinBasic = basicRev == QLatin1String("altirra")
                              || settings.values.value(QStringLiteral("BASIC_VERSION")).compare(
                                     QLatin1String("ALTIRRA"), Qt::CaseInsensitive) == 0;
    if (file.Filetyp == ftBAS && HasArgument(arguments, QStringLiteral("-run")))
        needs.push_back({QStringLiteral("Atari BASIC"),
                         builtinBasic ? QStringList()
                                      : QStringList{"ROM_BASIC_A", "ROM_BASIC_B", "ROM_BASIC_C", "ROM_BASIC_CUSTOM",
                                                    "BASIC_ROM"}});
    return needs;
}

// Atari++ ---------------------------------------------------------------------------------

void AtariPPSettings(const QString& folder, const QStringList& arguments, Settings& settings)
{
    const QString name = QStringLiteral(".atari++.conf");
    for (const QString& path : {QStringLiteral("/etc/atari++/atari++.conf"), QDir(HomeFolder()).filePath(name),
                                QDir(folder).filePath(name)})
        ReadSettingsFile(path, settings);
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1Char('-')))
            settings.values.insert(arguments[i].mid(1).toUpper(), arguments[i + 1]);
}

std::vector<RomNeed> AtariPPNeeds(const Settings& settings)
{
    const auto value = [&settings](const char* key) { return settings.values.value(QString::fromLatin1(key)).toLower(); };
    const QString machine = value("MACHINE");
    QString os = value("OSTYPE");
    // The switches that chose the OS: the OS type, or the machine where it chooses the OS
    // itself (the 5200, and any machine with the OS left to it).
    std::vector<RomSwitch> osSwitches = {{"-ostype"}};
    if (machine == QLatin1String("5200")) {
        os = QStringLiteral("os5200");   // the 5200 runs its own OS only
        osSwitches = {{"-machine"}};
    }
    const std::vector<RomSwitch> autoSwitches = {{"-machine"}, {"-ostype"}};
    std::vector<RomNeed> needs;
    if (os.isEmpty() || os == QLatin1String("auto")) {
        // Its automatic choice: OS-A or OS-B for a 400/800, the 1200XL's own OS, else the
        // built-in one for the XL and XE.
        if (machine == QLatin1String("800"))
            needs.push_back({QStringLiteral("OS-A / OS-B"), {"OsAPath", "OsBPath"}, autoSwitches});
        if (machine == QLatin1String("1200")) needs.push_back({QStringLiteral("OS 1200"), {"Os1200Path"}, autoSwitches});
    }
    const struct {
        const char* type;
        const char* what;
        const char* key;
    } kOsTypes[] = {{"osa", "OS-A", "OsAPath"},          {"osb", "OS-B", "OsBPath"},     {"osxl", "OS-XL", "OsXLPath"},
                    {"os1200", "OS 1200", "Os1200Path"}, {"os5200", "OS 5200", "Os5200Path"}};
    for (const auto& t : kOsTypes)
        if (os == QLatin1String(t.type))
            needs.push_back({QString::fromLatin1(t.what), {QString::fromLatin1(t.key)}, osSwitches});
    const QString basic = value("BASICTYPE");
    for (const char* rev : {"a", "b", "c"})
        if (basic == QLatin1String("rev") + QLatin1String(rev))
            needs.push_back({QStringLiteral("BASIC Rev. ") + QString::fromLatin1(rev).toUpper(),
                             {QStringLiteral("Basic") + QString::fromLatin1(rev).toUpper() + QStringLiteral("Path")},
                             {{"-basictype"}}});
    return needs;
}

// The switches of the file's own parameters that ask for `need`, each with its value, as typed:
// they come last on the command line and win over the file's OS and computer, so choosing
// another in its details changes nothing. Empty when they hold none.
QStringList TypedRomSwitches(bool atari800, const RomNeed& need, const clsFileInfo& file)
{
    const QStringList typed = SplitCommandLine(file.Param);
    QStringList found;
    for (qsizetype i = 0; i < typed.size(); ++i)
        for (const RomSwitch& sw : need.switches) {
            // atari800 compares its switches as they are spelt, Atari++ in any case.
            if (typed[i].compare(QLatin1String(sw.name), atari800 ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0) continue;
            found << (sw.takesValue && i + 1 < typed.size() ? typed[i] + QLatin1Char(' ') + typed[i + 1] : typed[i]);
        }
    return found;
}

// What the user can do without the image. atari800 brings replacements of the 400/800's OS
// too: a 400/800 runs on it when the file's OS is left to the emulator ("Auto").
QString RomWayOut(bool atari800, const RomNeed& need, bool firstRun, const QStringList& typedSwitches)
{
    if (!typedSwitches.isEmpty()) {
        QStringList quoted;
        for (const QString& sw : typedSwitches) quoted << QStringLiteral("„") + sw + QStringLiteral("“");
        return (atari800 ? Translate(QStringLiteral("Ohne echte ROMs bringt atari800 nur Nachbildungen der Betriebssysteme des "
                                                    "400/800 und der XL-Rechner und des BASIC mit."))
                         : Translate(QStringLiteral("Ohne echte ROMs bringt der Emulator nur Nachbildungen des "
                                                    "XL-Betriebssystems und des BASIC mit.")))
               + QLatin1Char(' ')
               + Translate(QStringLiteral("Das verlangt @1 im Feld „Parameter:“ der Datei (Bearbeiten > Details), das jeder "
                                          "Wahl von Betriebssystem und Rechner in den Details vorgeht."),
                           quoted.join(QStringLiteral(", ")))
               + QLatin1Char(' ')
               + (firstRun ? Translate(QStringLiteral("Bitte legen Sie das ROM-Abbild in einen dieser Ordner, oder nehmen Sie "
                                                      "den Schalter aus dem Feld „Parameter:“ heraus."))
                           : Translate(QStringLiteral("Bitte tragen Sie das ROM-Abbild dort ein, oder nehmen Sie den Schalter "
                                                      "aus dem Feld „Parameter:“ heraus.")));
    }
    if (!atari800)
        return Translate(QStringLiteral("Ohne echte ROMs bringt der Emulator nur Nachbildungen des XL-Betriebssystems und "
                                        "des BASIC mit. Bitte tragen Sie das ROM-Abbild dort ein, oder wählen Sie in den "
                                        "Details der Datei (Bearbeiten > Details) ein anderes Betriebssystem oder einen "
                                        "anderen Rechner."));
    QString text = Translate(QStringLiteral("Ohne echte ROMs bringt atari800 nur Nachbildungen der Betriebssysteme des "
                                            "400/800 und der XL-Rechner und des BASIC mit."))
                   + QLatin1Char(' ');
    const bool os800 = need.what == QLatin1String("OS-A") || need.what == QLatin1String("OS-B");
    if (os800)
        return text
               + (firstRun ? Translate(QStringLiteral("Bitte legen Sie das ROM-Abbild in einen dieser Ordner, oder wählen "
                                                      "Sie in den Details der Datei (Bearbeiten > Details) das "
                                                      "Betriebssystem „Auto“: Dann läuft der 400/800 mit der Nachbildung."))
                           : Translate(QStringLiteral("Bitte tragen Sie das ROM-Abbild dort ein, oder wählen Sie in den "
                                                      "Details der Datei (Bearbeiten > Details) das Betriebssystem „Auto“: "
                                                      "Dann läuft der 400/800 mit der Nachbildung.")));
    return text
           + (firstRun ? Translate(QStringLiteral("Bitte legen Sie das ROM-Abbild in einen dieser Ordner, oder wählen Sie "
                                                  "in den Details der Datei (Bearbeiten > Details) ein anderes "
                                                  "Betriebssystem oder einen anderen Rechner."))
                       : Translate(QStringLiteral("Bitte tragen Sie das ROM-Abbild dort ein, oder wählen Sie in den Details "
                                                  "der Datei (Bearbeiten > Details) ein anderes Betriebssystem oder einen "
                                                  "anderen Rechner.")));
}

// The message for a start that needs an image which the emulator will not find: what it
// needs, where it looked, and what the user can do.
QString MissingRomMessage(int emulType, const RomNeed& need, const Settings& settings, const QStringList& searched,
                          const clsFileInfo& file)
{
    const bool atari800 = emulType == kEmulAtari800;
    QString text = Translate(QStringLiteral("@1 braucht für diesen Start ein echtes Atari-ROM-Abbild: "),
                             atari800 ? QStringLiteral("atari800") : QStringLiteral("Atari++"))
                   + need.what + QStringLiteral("\n");
    // Before its first run atari800 has only the images it finds in its folders.
    const bool firstRun = atari800 && settings.sources.isEmpty();
    if (firstRun) {
        text += Translate(QStringLiteral("Es hat noch keine Einstellungen, und seine ROM-Ordner enthalten keines: "))
                + searched.join(QStringLiteral(", ")) + QStringLiteral("\n")
                + Translate(QStringLiteral("atari800 erkennt ein ROM-Abbild dort an seiner Prüfsumme."));
        if (need.keys.contains(QStringLiteral("ROM_BASIC_CUSTOM")))
            text += QLatin1Char(' ')
                    + Translate(QStringLiteral("Ein anderes BASIC-Abbild nimmt es unter dem Namen „@1“."), kBasicImageName);
    } else {
        text += Translate(QStringLiteral("Seine Einstellungen nennen keines: "))
                + (settings.sources.isEmpty() ? QStringLiteral("~/.atari++.conf") : settings.sources.join(QStringLiteral(", ")))
                + (need.keys.isEmpty() ? QString() : QStringLiteral(" (") + need.keys.first() + QStringLiteral(")"));
    }
    text += QStringLiteral("\n\n");
    if (file.Filetyp == ftBAS && atari800 && need.what == QLatin1String("Atari BASIC"))
        return text
               + (firstRun ? Translate(QStringLiteral("atari800 tippt RUN erst, wenn BASIC „READY“ meldet; sein eingebautes "
                                                      "BASIC meldet „Ready“. Bitte legen Sie ein BASIC-ROM-Abbild in einen "
                                                      "dieser Ordner, oder starten Sie BASIC-Programme mit Atari++ oder "
                                                      "Altirra (Extras > Optionen > Profilzuordnung)."))
                           : Translate(QStringLiteral("atari800 tippt RUN erst, wenn BASIC „READY“ meldet; sein eingebautes "
                                                      "BASIC meldet „Ready“. Bitte tragen Sie dort ein BASIC-ROM ein, oder "
                                                      "starten Sie BASIC-Programme mit Atari++ oder Altirra (Extras > "
                                                      "Optionen > Profilzuordnung).")));
    return text + RomWayOut(atari800, need, firstRun, TypedRomSwitches(atari800, need, file));
}

} // namespace

QString MissingRomText(int emulType, const QString& program, const QStringList& arguments, const clsFileInfo& file)
{
    if (emulType != kEmulAtari800 && emulType != kEmulAtariPP) return QString();
    const QString folder = QFileInfo(program).absolutePath();
    Settings settings;
    QStringList searched;
    std::vector<RomNeed> needs;
    if (emulType == kEmulAtari800) {
        Atari800Settings(folder, arguments, settings);
        searched = Atari800RomFolders(folder, arguments);
        AddImagesFound(searched, settings);
        AddImagesGiven(arguments, settings);
        needs = Atari800Needs(arguments, file, settings);
    } else {
        AtariPPSettings(folder, arguments, settings);
        needs = AtariPPNeeds(settings);
    }
    for (const RomNeed& need : needs)
        if (!NamesImage(settings, need.keys, folder)) return MissingRomMessage(emulType, need, settings, searched, file);
    return QString();
}

} // namespace tv
