// The one kind of failure the fitting library reports: bad input (a file, a
// row, a field, a covariance, a parameter name, a column map) or a fit that
// cannot be done.
//
// An error has a subject and a reason.  The subject is what the error is
// about, in one of the library's own terms:
//   - a file or a file's line ("d.txt:12"), or an object made from arrays;
//   - the column map, the setting that names the table's columns;
//   - the free parameters, the setting that names what a fit varies;
//   - nothing more specific (the reason says it all).
// The library knows neither the command line nor Python: each front end
// names the two settings in its own words (hubble_fit "--columns" and
// "--free", Python "columns" and "free") through message().  what() is the
// command line's message, as hubble_fit prints it after "hubble_fit: ".
#pragma once

#include <stdexcept>
#include <string>

namespace dn_probes {

class InputError : public std::runtime_error {
public:
    enum class Subject {
        input,       // a file, a file's line, or arrays: subject() names them
        column_map,  // the column map; subject() empty
        free,        // the free parameters; subject() their list, or empty
        none,        // the reason alone
    };

    // How a front end names the two settings, and what stands between the
    // setting and a list of names: "--free beta,beta" or "free=beta,beta".
    struct Words {
        const char* columns;
        const char* free;
        const char* list_separator;
        const char* columns_advice;  // how advice names the column map
    };
    static constexpr Words command_line_words{"--columns", "--free", " ", "--columns"};
    static constexpr Words python_words{"columns", "free", "=", "the columns= argument"};

    // An error whose text is the reason alone (Subject::none).
    explicit InputError(const std::string& reason);
    // "SUBJECT: reason" for Subject::input; for the settings, see message().
    InputError(Subject kind, std::string subject, std::string reason);
    // A file's error whose reason ends in advice that names the column map:
    // "SUBJECT: reason; name the columns with COLUMNS_ADVICE after".
    static InputError with_columns_advice(std::string subject, std::string reason,
                                          std::string after);

    Subject kind() const { return kind_; }
    const std::string& subject() const { return subject_; }
    const std::string& reason() const { return reason_; }

    // The one line in a front end's words:
    //   input       "SUBJECT: reason"
    //   column_map  "COLUMNS: reason"
    //   free        "FREE: reason", or "FREE<separator>SUBJECT: reason"
    //   none        "reason"
    std::string message(const Words& words) const;

private:
    InputError(Subject kind, std::string subject, std::string reason, std::string advice_after,
               bool advice);

    Subject kind_;
    std::string subject_;
    std::string reason_;
    bool advice_ = false;
    std::string advice_after_;
};

}  // namespace dn_probes
