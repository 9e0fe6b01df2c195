#pragma once

#include <QPointer>
#include <QWidget>

namespace controls {

class TKivQuery;

// What the two filter controls share: the binding to a grid query, kept in
// step on both sides (the query names the control, the control the query),
// forgotten when either goes, and the state shown after every change.
class TKivFilterControl : public QWidget
{
    Q_OBJECT

public:
    [[nodiscard]] TKivQuery *Query() const { return m_query; }
    void SetQuery(TKivQuery *query);
    // Enabled exactly while a query is bound; shows its filter switch.
    virtual void UpdateState() = 0;

protected:
    explicit TKivFilterControl(QWidget *parent);
    // Descendants' destructors call it while they are still whole.
    void unbind();
    [[nodiscard]] bool destroying() const { return m_destroying; }
    // The query's property for this kind of control.
    [[nodiscard]] virtual QWidget *boundControl(const TKivQuery &query) const = 0;
    virtual void bindControl(TKivQuery &query, bool bind) = 0;

private:
    void queryDestroyed();

    QPointer<TKivQuery> m_query;
    bool m_destroying = false;
};

} // namespace controls
