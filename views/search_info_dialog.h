#pragma once

#include "controls/ref_search.h"
#include "shell/services/reopen_query.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace views {

class TSearchInfoForm;

enum class TCompareTypes { tcContaining, tcMoreEqual, tcLessEqual, tcLike, tiEqual };

// The one-field search of the older lists and reference edits: keeps its
// settings and the "Поиск" window, made on first use and reused with the
// user's last choices.
class TSearchInfoDialog : public QObject, public controls::RefSearch
{
    Q_OBJECT

public:
    explicit TSearchInfoDialog(QObject *parent = nullptr);
    ~TSearchInfoDialog() override;

    void SetCaption(const QString &caption) override;
    void SetFieldWhere(const QString &field) override;
    void SetSrcQuery(shell::TReopenQuery *query) override;
    [[nodiscard]] shell::TReopenQuery *SrcQuery() const override { return m_query; }
    bool Execute() override;

    [[nodiscard]] QString Caption() const { return m_caption; }
    [[nodiscard]] QString FieldWhere() const { return m_fieldWhere; }
    TCompareTypes DefaultCompare = TCompareTypes::tcLike;
    bool DefaultUpCase = false;
    bool DefaultSort = false;

    // The window, null before the first Execute.
    [[nodiscard]] TSearchInfoForm *form() const { return m_form.get(); }

private:
    QString m_caption;
    QString m_fieldWhere;
    QPointer<shell::TReopenQuery> m_query;
    std::unique_ptr<TSearchInfoForm> m_form;
};

} // namespace views
