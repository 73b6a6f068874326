#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The analytics event logger: one JSON object a line appended to a file in
// the data directory. Nothing leaves the machine. A value that holds one of
// the secrets it was given is written as "[secret]".
class Analytics {
public:
    Analytics(std::string path, std::vector<std::string> secrets);

    void logEvent(const std::string& name, const std::string& textKey, const std::string& text,
                  const std::string& numberKey, int64_t number);

    const std::string& Path() const { return m_path; }

private:
    std::string Clean(const std::string& value) const;

    std::string m_path;
    std::vector<std::string> m_secrets;
};

// A JSON string literal of the text: quotes, backslashes and control
// characters escaped; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);
