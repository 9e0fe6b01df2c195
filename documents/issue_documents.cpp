#include "documents/issue_documents.h"

#include "platform/data/transaction.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/document_openers.h"

#include <QScopeGuard>
#include <QVariant>

#include <utility>

namespace documents {

namespace {

constexpr int kRightIssueConfirmed = 17;

} // namespace

int IssueDocument(const IssueRequest &Request)
{
    const bool hasChild =
        Request.ChildInStates ? Request.ChildInStates() : shell::HasChildDocum(Request.Source, Request.TargetType);
    if (hasChild && !Request.ChildQuestion.isEmpty() && shell::Confirm(Request.ChildQuestion) != ui::Button::Yes)
        return 0;
    if (Request.HasOpenLine && !Request.HasOpenLine()) {
        shell::InfoBox(Request.NothingLeft);
        return 0;
    }
    const int state = shell::HasRight(kRightIssueConfirmed) ? Request.StateWithRight : Request.StateWithout;

    shell::HourglassOn();
    QVariant previous;
    const QString ns = QStringLiteral("USER_SESSION");
    const QString name = QStringLiteral("NOCHECKDOCCHANGE");
    int created = 0;
    {
        // The document checks of the database let the copy through while
        // the value is set; it never outlives the copy.
        shell::SetSessionContext(ns, name, 1, previous);
        const auto clear = qScopeGuard([&] {
            shell::HourglassOff();
            QVariant ignored;
            try {
                shell::SetSessionContext(ns, name, QVariant(), ignored);
            } catch (const std::exception &e) {
                qWarning("IssueDocument: NOCHECKDOCCHANGE not cleared: %s", e.what());
            }
        });
        // Prices and amounts go with the lines (the sixth argument); the
        // copy and what it executed of the source commit together.
        data::Transaction tr(shell::DrugDataModule->MainBase());
        views::CopyDocument(Request.Source, 0, Request.TargetType, state, 1, 1, 1, 0, created);
        tr.commit();
    }
    if (created == 0) {
        shell::InfoBox(Request.Failure);
        return 0;
    }
    views::OpenDocument(created, 0, 0, false);
    return created;
}

std::function<int(int, std::function<bool()>)> IssueCallOf(IssueRequest &Request)
{
    return [&Request](int Source, std::function<bool()> HasOpenLine) {
        Request.Source = Source;
        Request.HasOpenLine = std::move(HasOpenLine);
        return IssueDocument(Request);
    };
}

} // namespace documents
