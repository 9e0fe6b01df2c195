#pragma once

#include "platform/report/module.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"

#include <QStringList>

#include <memory>

namespace reporttest {

// A module loaded from a body written in the test.
inline std::unique_ptr<report::Module> loadModule(const QString &body)
{
    auto module = std::make_unique<report::Module>();
    module->load(body.toUtf8());
    return module;
}

inline report::Report &firstReport(report::Module &module)
{
    return *module.reports().front();
}

// Every printed text of every page, in page order, top to bottom.
inline QStringList allTexts(const report::PreparedReport &prepared)
{
    QStringList out;
    for (int i = 0; i < prepared.pageCount(); ++i)
        out << prepared.pageTexts(i);
    return out;
}

inline const report::PreparedObject *findPrinted(const report::PreparedReport &prepared, const QString &text,
                                                 int *page = nullptr)
{
    for (int p = 0; p < prepared.pageCount(); ++p)
        for (const auto &o : prepared.page(p).objects)
            if (o.text == text) {
                if (page)
                    *page = p;
                return &o;
            }
    return nullptr;
}

} // namespace reporttest
