#include "filetype.h"

#include "fileproblem.h"
#include "platform/system/files.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tv {

QString FileExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toUpper();
}

int FileTypeOfExtension(const QString& extension)
{
    struct Entry {
        const char* ext;
        int code;
    };
    static constexpr Entry kTypes[] = {
        {"ATR", ftATR}, {"COM", ftCOM}, {"EXE", ftEXE}, {"CAS", ftCAS},  {"PRO", ftPRO},
        {"DCM", ftDCM}, {"BAS", ftBAS}, {"XFD", ftXFD}, {"BIN", ftBIN},  {"ROM", ftROM},
        {"XEX", ftXEX}, {"TXT", ftText}, {"NFO", ftText}, {"DIZ", ftText}, {"PDF", ftPDF},
        {"BMP", ftPicture}, {"GIF", ftPicture}, {"JPG", ftPicture}, {"PNG", ftPicture},
        {"TIFF", ftPicture},
    };
    for (const Entry& e : kTypes)
        if (extension == QLatin1String(e.ext)) return e.code;
    return ftNone;
}

bool IsArchiveExtension(const QString& extension)
{
    return extension == QLatin1String("ZIP") || extension == QLatin1String("RAR") ||
           extension == QLatin1String("7Z") || extension == QLatin1String("CAB");
}

bool IsArchiveName(const QString& fileName)
{
    return fileName.contains(QLatin1Char('.')) && IsArchiveExtension(FileExtension(fileName));
}

bool SignatureFits(int fileType, QByteArrayView head)
{
    if (fileType != ftATR) return true;
    return head.size() >= kSignatureSize && quint8(head[0]) == 0x96 && quint8(head[1]) == 0x02;
}

AtrHeader CheckAtrHeader(const QString& path, QString* errorText)
{
    // Two bytes read straight from the file: an import checks every image it meets. A named
    // pipe that bears the name must not keep the import waiting for a writer.
    const int fd = ::open(ToFsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errorText) *errorText = SystemErrorText(errno);
        return AtrHeader::Unreadable;
    }
    char bytes[kSignatureSize] = {};
    ssize_t got;
    do {
        got = ::pread(fd, bytes, sizeof bytes, 0);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    return SignatureFits(ftATR, QByteArrayView(bytes, got < 0 ? 0 : got)) ? AtrHeader::Valid : AtrHeader::Invalid;
}

} // namespace tv
