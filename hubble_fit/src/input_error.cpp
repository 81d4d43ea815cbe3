/*
 * Composes an error's text from its parts and keeps those parts, so that the same refusal can be
 * worded again for another caller. The shorter constructors and with_columns_advice all end in the
 * five-argument constructor, which sets what() in the command line's words; message() runs text_of
 * again over the stored parts with the words it is given.
 */
#include "dn_probes/input_error.hpp"

#include <utility>

namespace dn_probes {

namespace {

std::string text_of(InputError::Subject kind, const std::string& subject, const std::string& reason,
                    bool advice, const std::string& advice_after, const InputError::Words& words)
{
    std::string text;
    switch (kind) {
        case InputError::Subject::input:
            text = subject + ": ";
            break;
        case InputError::Subject::column_map:
            text = std::string(words.columns) + ": ";
            break;
        case InputError::Subject::free:
            // An empty subject drops the separator as well, leaving just words.free and the colon.
            text = std::string(words.free) +
                   (subject.empty() ? std::string() : words.list_separator + subject) + ": ";
            break;
        case InputError::Subject::none:
            break;
    }
    text += reason;
    // The flag decides, not advice_after: with an empty advice_after the advice still appears.
    if (advice)
        text += std::string("; name the columns with ") + words.columns_advice + advice_after;
    return text;
}

}  // namespace

InputError::InputError(const std::string& reason) : InputError(Subject::none, {}, reason, {}, false)
{
}

InputError::InputError(Subject kind, std::string subject, std::string reason)
    : InputError(kind, std::move(subject), std::move(reason), {}, false)
{
}

InputError InputError::with_columns_advice(std::string subject, std::string reason,
                                           std::string after)
{
    return InputError(Subject::input, std::move(subject), std::move(reason), std::move(after),
                      true);
}

// The base is initialised before the members, so text_of reads the strings before they are moved
// from.
InputError::InputError(Subject kind, std::string subject, std::string reason,
                       std::string advice_after, bool advice)
    : std::runtime_error(text_of(kind, subject, reason, advice, advice_after, command_line_words)),
      kind_(kind),
      subject_(std::move(subject)),
      reason_(std::move(reason)),
      advice_(advice),
      advice_after_(std::move(advice_after))
{
}

std::string InputError::message(const Words& words) const
{
    return text_of(kind_, subject_, reason_, advice_, advice_after_, words);
}

}  // namespace dn_probes
