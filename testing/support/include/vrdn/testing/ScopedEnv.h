#pragma once
#include <optional>
#include <string>

namespace vrdn::testing {

// Sets (or, with nullopt, unsets) an environment variable and restores the
// old value when it goes out of scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace vrdn::testing
