// The one kind of failure the fitting library reports: bad input (a file, a
// row, a field, a covariance, a parameter name) or a fit that cannot be
// done.  what() is one line that names the file and line or the parameter,
// as hubble_fit prints it after "hubble_fit: ".
#pragma once

#include <stdexcept>
#include <string>

namespace sn_fit {

class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace sn_fit
