#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace data {
class DataSet;
}

namespace report {

// The data sets windows lend to reports, by name ("<form name>.frListDS"):
// a report's data-set resolver finds a window's rows here, and tells the
// window when it starts and stops reading them, so that the window can
// disable its controls and put its current row back afterwards. User-interface
// thread only.
class WindowDataSets
{
public:
    using Notify = std::function<void()>;

    [[nodiscard]] static WindowDataSets &instance();

    // A later publication under the same name (any letter case) replaces the
    // earlier one.
    void publish(const QString &name, data::DataSet &dataSet, Notify opened = {}, Notify closed = {});
    // A name not published changes nothing.
    void withdraw(const QString &name);

    // Null when nothing is published under the name.
    [[nodiscard]] data::DataSet *find(const QString &name) const;
    [[nodiscard]] int count() const { return static_cast<int>(m_entries.size()); }

    // A report starts or stops reading the data set; unknown names are
    // ignored. What the window's handlers throw passes on.
    void opened(const QString &name) const;
    void closed(const QString &name) const;

private:
    struct Entry
    {
        QString name;
        data::DataSet *dataSet = nullptr;
        Notify opened;
        Notify closed;
    };
    [[nodiscard]] const Entry *entry(const QString &name) const;

    std::vector<Entry> m_entries;
};

// Brackets one report's reading of a window data set: opened on
// construction, closed on destruction (an error of the close handler goes to
// the exception hook: a destructor must not throw).
class WindowDataSetUse
{
public:
    explicit WindowDataSetUse(QString name);
    ~WindowDataSetUse();
    WindowDataSetUse(const WindowDataSetUse &) = delete;
    WindowDataSetUse &operator=(const WindowDataSetUse &) = delete;

    [[nodiscard]] data::DataSet *dataSet() const { return WindowDataSets::instance().find(m_name); }

private:
    QString m_name;
};

} // namespace report
