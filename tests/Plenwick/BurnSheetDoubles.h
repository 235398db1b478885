// Stands in for the burn sheet's alerts: each alert is recorded and answered from a table of
// button numbers, with the first button once the table runs out.
#pragma once

#include "Controller/BurnSettingsServices.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace burnsheet {

class TableAlerts : public burnsettings::UserInterface {
public:
    int runAlert(const production::BurnDVDAlert& alert) override
    {
        shown.push_back(alert);
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // The message texts of the alerts shown.
    QStringList texts() const
    {
        QStringList list;
        for (const auto& alert : shown)
            list << alert.messageText;
        return list;
    }

    std::vector<production::BurnDVDAlert> shown;
    std::deque<int> answers;
};

} // namespace burnsheet
