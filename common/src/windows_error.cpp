/*
 * Asks Windows for an error's text and tidies it into a single line for a failure message.
 */
#include "dn_common/windows_error.hpp"

#ifdef _WIN32

#include <windows.h>

namespace dn {

std::string windows_error_text(unsigned long code, const std::string& subject)
{
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    // "Access is denied.\r\n" becomes "Access is denied"; text made up only of such characters
    // ends as the numbered fallback.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == ' ' || text[length - 1] == '.')) {
        text[--length] = '\0';
    }
    if (length == 0)
        return "system error " + std::to_string(code);
    std::string message(text, length);
    for (char& c : message) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    // IGNORE_INSERTS left "%1" in place; only the first is replaced, and an empty subject removes
    // it.
    const std::size_t insert = message.find("%1");
    if (insert != std::string::npos)
        message.replace(insert, 2, subject);
    return message;
}

}  // namespace dn

#endif
