/*
 * Turns an AlertRequest into an alert panel on the overlay, moving over its title, message,
 * text-field options and actions, and marks the first Cancel-style action as the button Escape
 * presses.
 */
#pragma once
#include "controller/PlatformServices.h"
#include "services/Overlay.h"

// Alerts shown by the overlay; a Cancel-style button also answers Escape.
class OverlayAlerts final : public AlertService {
public:
    explicit OverlayAlerts(Overlay& overlay) : m_overlay(overlay) {}

    void presentAlert(AlertRequest alert) override {
        OverlayPanel panel;
        panel.kind = OverlayPanel::Kind::Alert;
        panel.title = std::move(alert.title);
        panel.message = std::move(alert.message);
        panel.hasTextField = alert.hasTextField;
        panel.numberPad = alert.numberPad;
        for (size_t i = 0; i < alert.actions.size(); ++i) {
            // Once escapeButton holds an index it is no longer negative, so a later Cancel action
            // does not replace it: actions Ok, Cancel, Cancel give 1.
            if (alert.actions[i].style == AlertAction::Cancel && panel.escapeButton < 0) {
                panel.escapeButton = static_cast<int>(i);
            }
        }
        // The indices were taken from alert.actions before this move, so they match positions in
        // panel.buttons.
        panel.buttons = std::move(alert.actions);
        m_overlay.Present(std::move(panel));
    }

private:
    Overlay& m_overlay;
};
