#pragma once

#include <functional>
#include <optional>

namespace tv {

// Every page the engine reads from a catalogue is checked (HMAC-SHA1 over the page and its
// number) and decrypted (AES-256-CBC), and every page it writes the other way round. The
// engine's own OpenSSL code looks the algorithms up and builds their contexts anew for each
// page, which under OpenSSL 3 costs more than the arithmetic: at a million files a third of a
// list's first read went to it. This cipher does the same arithmetic on the same bytes, with
// the algorithms fetched once per connection and the key schedules kept while the key stays:
// the file's format does not change, and a catalogue either one wrote the other reads.

enum class PageCipher { Own, Engines };

// The cipher the connections keyed from now on use: ours unless a test chooses the engine's
// own, to show that a file one of them wrote the other reads.
void ChoosePageCipher(PageCipher cipher);

// Makes the engine use the chosen cipher for the next connection keyed. Called before every
// keying: the engine lets go of the cipher it uses when its last keyed connection closes, and
// takes its own again for the next one. Nothing happens with an engine of another version,
// whose cipher interface may differ.
void UsePageCipher();

// Tests: asked before each page is enciphered (true) or deciphered (false); true makes that
// page's cipher fail as a failing library call would. None by default.
void SetPageCipherFault(std::function<bool(bool enciphering)> fault);

// The cipher the engine uses now; none while no keyed connection is open (tests).
std::optional<PageCipher> PageCipherInUse();

} // namespace tv
