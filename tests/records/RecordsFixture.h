// The records screen on a headless hub, with helpers to fill the top-list cache and read it back.
#pragma once

#include <string>

#include "accounts/AccountsFixture.h"
#include "records/TopList.h"

class RecordsFixture : public AccountsFixture {
protected:
    static const tvo::records::TopList& list(const char* name) { return *tvo::records::topListNamed(name); }
    // Writes one cached rank of a list (a count list takes the value as an int).
    static void cache(const char* listName, int rank, const std::string& user, double value) {
        const tvo::records::TopList& l = list(listName);
        const std::string valueKey = SettingsKeys::settingsKey(l.valueKeyFmt, rank);
        if (l.wholeNumber)
            settings()->setIntegerForKey(valueKey.c_str(), int(value));
        else
            settings()->setFloatForKey(valueKey.c_str(), float(value));
        settings()->setStringForKey(SettingsKeys::settingsKey(l.nameKeyFmt, rank).c_str(), user);
    }
    // "name=value" of a cached rank, "-" when absent.
    static std::string cached(const char* listName, int rank) {
        const tvo::records::TopList& l = list(listName);
        if (!tvo::records::isPresent(l, rank)) return "-";
        char value[64];
        if (l.wholeNumber)
            std::snprintf(value, sizeof value, "%d", int(tvo::records::cachedValue(l, rank)));
        else
            std::snprintf(value, sizeof value, "%.3f", tvo::records::cachedValue(l, rank));
        return tvo::records::cachedName(l, rank) + "=" + value;
    }
    static std::vector<std::string> cachedRanks(const char* listName, int upTo) {
        std::vector<std::string> out;
        for (int r = 1; r <= upTo; ++r) out.push_back(cached(listName, r));
        return out;
    }
};
