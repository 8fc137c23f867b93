#pragma once
// New random identifiers and digests in the text forms the account uses.
#include <string>

namespace game {

// A random (version 4) GUID in its standard 36-character form: lower-case hex in groups 8-4-4-4-12.
std::string NewGuid();
// The MD5 digest of the bytes as upper-case hexadecimal (32 characters).
std::string Md5UpperHex(const std::string& bytes);

}  // namespace game
