#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "services/Overlay.h"

// Answers the overlay's panels in place of a player: each panel, once its
// buttons take presses, gets the next answer in order; with none left it
// stays open for the test to press. Every panel it saw is recorded by title.
class ScriptedResponder {
public:
    void Add(std::string button, std::string text = {}) {
        m_answers.push_back({std::move(button), std::move(text)});
    }
    size_t Left() const { return m_answers.size(); }
    const std::vector<std::string>& Seen() const { return m_seen; }

    // Installs itself on the overlay; it must outlive the overlay's use.
    void Attach(Overlay& overlay) {
        overlay.SetResponder([this](const OverlayPanel& panel) { return Answer(panel); });
    }

    std::optional<OverlayAnswer> Answer(const OverlayPanel& panel) {
        m_seen.push_back(panel.title);
        if (m_answers.empty()) {
            return std::nullopt;
        }
        OverlayAnswer answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }

private:
    std::deque<OverlayAnswer> m_answers;
    std::vector<std::string> m_seen;
};
