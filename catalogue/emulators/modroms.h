#pragma once

#include <QString>
#include <QStringList>

namespace tv {

class clsFileInfo;

// Whether an emulator can honour what a start asks of it without real Atari ROM images.
// Atari++ brings replacements for the XL OS and BASIC only, atari800 for the 400/800's OS
// as well (which it takes when the OS revision is left to it): an OS-A, OS-B, OS-XL or
// 1200XL choice, and atari800's running of a BASIC program (its loader waits for the real
// BASIC's "READY"), need the real image, which the emulator's own configuration names:
//   atari800: the file of "-config" on the command line, else ".atari800.cfg" in the
//     program's folder; then the one in the home folder, then /etc/atari800.cfg; lines
//     KEY=value, for example "ROM_BASIC_C=/roms/basicc.rom" (an empty value names none).
//     For every image key its configuration leaves out (all of them before its first run,
//     when there is no configuration yet) atari800 searches its ROM folders and takes a file
//     as the image its CRC-32 belongs to, or a file of another checksum as its own image of
//     that size under one of a few names ("ataribas.rom"); a file of the right size alone
//     is no image. Images given on the command line ("-basic_rom <file>") count too.
//   Atari++: /etc/atari++/atari++.conf, then ~/.atari++.conf, then ".atari++.conf" in the
//     program's folder (its working folder), each line "Name = value", later lines winning;
//     then the command line's "-Name value". Atari++ names no ROM by default.
// Returns the message for the user when the start asks for an image that the emulator will
// not find (or whose named file is not there), else "". `program` is the emulator's program
// file, `arguments` the command line built for the start.
QString MissingRomText(int emulType, const QString& program, const QStringList& arguments, const clsFileInfo& file);

} // namespace tv
