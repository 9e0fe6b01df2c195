#pragma once

#include "views/view_list.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace controls {
class TobContext;
}

namespace masterdata {

// The one window of every client, firm, subdivision, employee and private
// person: a list of one kind (the AMODE of GET_CLIENT_LIST) that chooses,
// creates, opens, copies, merges and deletes clients. Registered under
// "ClientRef" (kind 0); its four subclasses below answer the other client
// references and differ only in their kind and look-up rules.
class TClientList : public views::TViewList
{
public:
    // Kind and ShowAll below 0 take the class's own: kind 0 and the setting
    // General/flClientShowDef here, the subclass's kind and 1 there.
    TClientList(Token token, const QString &params, int Kind = -1, int ShowAll = -1);

    [[nodiscard]] int Kind() const { return m_kind; }
    [[nodiscard]] int ShowAll() const { return m_showAll; }
    // The firm a firms list stands on when shown; 0 (the default) is the
    // session's firm.
    void SetFirmToLocate(int firm) { m_firmToLocate = firm; }
    [[nodiscard]] int FirmToLocate() const;

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("ClientRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    static void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1003; }
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

    // The window caption of a kind; empty for kind 4, which has none.
    [[nodiscard]] static QString KindName(int Kind);
    // The general list's setting: may it open without filter conditions.
    [[nodiscard]] static int DefaultShowAll();

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
    // Whether a choice writes the chosen client's account into the context.
    [[nodiscard]] virtual bool FillsContext() const { return true; }
    // Context values after a look-up: cleared and set to "no account".
    static void ClearContextAccount(controls::TobContext *Context);
    // Context values after an accepted look-up: the client's main account,
    // when it has one (its own or its parent's).
    static void SetContextAccount(int cdClient, controls::TobContext *Context);

private:
    int m_kind = 0;
    int m_showAll = 1;
    int m_firmToLocate = 0;
};

// "FirmRef": the firms (kind 3); key 1004 is "Все фирмы".
class TClientListFirm : public TClientList
{
public:
    TClientListFirm(Token token, const QString &params, int Kind = 3, int ShowAll = 1)
        : TClientList(token, params, Kind, ShowAll)
    {}

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("FirmRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    static void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);
};

// The references that only choose (employees, private persons): their own
// kind and text query, "Нет" for the empty value, a fresh list of their kind
// for each choice with a context, and the context left alone.
template <class Self, int ListKind>
class TChoiceOnlyClientList : public TClientList
{
public:
    TChoiceOnlyClientList(Token token, const QString &params, int Kind = ListKind, int ShowAll = 1)
        : TClientList(token, params, Kind, ShowAll)
    {}

    static void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
    {
        TRefer::ZeroValue(cdVal, Val, Accept, nullptr);
    }
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int, const QString &, bool,
                                                                      controls::TobContext *)
    {
        return TView::make<Self>(QStringLiteral("ID=0"), ListKind, 1);
    }

protected:
    [[nodiscard]] bool FillsContext() const override { return false; }
};

// "EmployeeRef": the employees (kind 1).
class TClientListEmployee : public TChoiceOnlyClientList<TClientListEmployee, 1>
{
public:
    using TChoiceOnlyClientList::TChoiceOnlyClientList;
    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("EmployeeRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
};

// "ClientOutManRef": the private persons (kind 12).
class TClientListOutMan : public TChoiceOnlyClientList<TClientListOutMan, 12>
{
public:
    using TChoiceOnlyClientList::TChoiceOnlyClientList;
    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("ClientOutManRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
};

// "ClientManRef": the private persons and the employees (kind 13).
class TClientListMan : public TChoiceOnlyClientList<TClientListMan, 13>
{
public:
    using TChoiceOnlyClientList::TChoiceOnlyClientList;
    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("ClientManRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
};

// One entry of the New choice of the general list.
struct ClientTypeEntry
{
    int number = 0; // 1..5, the setting's numbers
    QString caption;
};

// The New choice of the general list from the setting General/ClientTypeMenu
// (comma-separated entry numbers): blanks trimmed, empty, non-numeric and
// out-of-range entries skipped, at most five kept; an empty setting gives
// all five in their own order.
[[nodiscard]] std::vector<ClientTypeEntry> ParseClientTypeMenu(const QString &setting);

// Registers the five client references, the entry "TClientList" (kind,
// show-all) and the firm choice (the firms list, kind 3).
void RegisterClientList();

} // namespace masterdata
