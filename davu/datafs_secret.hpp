// The protected form of the passwords and PINs of the /datafs files: "enc1:" and the base64 of a
// random 12-byte IV, the AES-256-GCM ciphertext and its 16-byte tag, under the device key
// /datafs/netcore.key (32 bytes from /dev/urandom, made on first use, mode 0600).
#pragma once

#include <string>

namespace kez::davu {

// The protected form of text into *stored ("" for an empty text); false when it cannot be made.
bool protect_secret(const std::string &text, std::string *stored);

// The clear text of a stored value into *clear; a value not in the protected form is given as it
// stands. False when it cannot be revealed.
bool reveal_secret(const std::string &stored, std::string *clear);

// True for a value in the protected form.
bool is_protected(const std::string &stored);

}  // namespace kez::davu
