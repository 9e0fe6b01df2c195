#pragma once

#include "shell/containers/variant_map.h"
#include "shell/services/store_vars.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

namespace controls {
class XmlNode;
}
namespace data {
class DataSet;
}

namespace views {

class TView;
class TViewForm;

// Frees a view the way every view must go: its own state is stored first,
// while the object is still whole (SaveState is virtual, and a C++ destructor
// no longer reaches the descendant's override), then the object is deleted.
struct ViewDeleter
{
    void operator()(TView *view) const noexcept;
};

// A view held by whoever owns it: the code that made it, until TView::Show
// takes it over; the caller of ShowModal and Execute for good.
template <class V = TView>
using ViewPtr = std::unique_ptr<V, ViewDeleter>;

// The non-visual half of a card, list, journal or reference window: made
// from a parameter text ("ID=125;..."), it looks for an open twin, makes its
// form and shows it modeless, modally or for a choice, keeps the results in
// Values, a copy of the working context, and its per-user state as XML in
// the blob store under ViewName.
//
// How a view is made and shown (C++ constructors cannot call overrides, so
// making takes two steps, and both happen inside make):
//
//     class TClientList : public views::TView {
//     public:
//         using TView::TView;                       // (Token, const QString &params)
//         QString ViewName() const override { return QStringLiteral("Клиенты"); }
//     protected:
//         std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<TClientListForm>(); }
//     };
//
//     views::TView::Show(views::TView::make<TClientList>(QStringLiteral("ID=0")));   // modeless: Show owns it
//
//     auto card = views::TView::make<TClientCard>(QStringLiteral("ID=125"));        // modal: the caller owns it
//     if (card->ShowModal() == 1) ...;                                              // freed when `card` goes
//
// make constructs the view (a descendant's constructor takes the Token first,
// which only make can produce, so no view escapes the second step), then runs
// the twin search and loads the stored state, calling ViewName and LoadState
// of the finished object. Extra arguments after the parameter text go to the
// descendant's constructor. A view is always held by a ViewPtr; its
// destructor is reached through ViewDeleter, which stores the state first.
class TView
{
public:
    // Proof that a view is being made through make().
    class Token
    {
        Token() = default;
        friend class TView;
    };

    TView(Token, const QString &params);
    TView(const TView &) = delete;
    TView &operator=(const TView &) = delete;

    // throws rtl::ConvertError when "ID" is not an integer; whatever a
    // descendant's constructor throws
    template <class V, class... Args>
    [[nodiscard]] static ViewPtr<V> make(const QString &params, Args &&...args)
    {
        ViewPtr<V> view(new V(Token(), params, std::forward<Args>(args)...));
        view->completeCreate();
        return view;
    }

    // Shows the window modeless and hands the view to it: once Show returns,
    // the caller holds nothing. When an open twin takes the focus instead,
    // when Init cancels, or when anything throws, the view (with its form) is
    // freed here, before returning or passing the exception on. True when a
    // window was shown.
    static bool Show(ViewPtr<TView> view);
    // The modal result of the window, 0 when none was shown (an open twin
    // took the focus, or Init cancelled). The view stays the caller's.
    int ShowModal();
    // The window modally in select mode, never reusing a twin; true when it
    // closed with OK (1), after StoreSelection. The view stays the caller's.
    bool Execute();

    // Makes and prepares the form (LoadSettings, SetSelectMode, Init); false
    // when an open twin was told to take the focus or Init cancelled. When
    // the form's constructor or Init throws outside select mode, the form is
    // freed (never the view); in select mode it stays with the view.
    bool CreateForm(bool SelectMode);
    void CloseForm();
    void FocusForm();

    // The view's window; null until made, and again once it is gone.
    [[nodiscard]] TViewForm *Form() const;
    [[nodiscard]] int ID() const { return m_id; }
    [[nodiscard]] bool AlreadyOpen() const { return m_alreadyOpen; }
    [[nodiscard]] bool Saved() const { return m_saved; }
    void SetSaved(bool Value);
    [[nodiscard]] bool Resident() const { return m_resident; }
    void setResident(bool value) { m_resident = value; }
    [[nodiscard]] bool Destroying() const { return m_destroying; }
    [[nodiscard]] bool HasResidentForm() const;

    [[nodiscard]] shell::TVariantMap &Values() { return m_values; }
    [[nodiscard]] shell::TVariantMap &GetValues() { return m_values; }
    [[nodiscard]] shell::TVariantMap &Params() { return m_params; }
    // The working context as it was when the view was made.
    [[nodiscard]] shell::TStoreVars &Context() { return m_context; }
    [[nodiscard]] const shell::TStoreVars &Context() const { return m_context; }
    [[nodiscard]] controls::XmlNode &StateXML() { return *m_stateXML; }
    // The "FORM" child of the state, added when missing.
    [[nodiscard]] controls::XmlNode &GetFormNode();

    // Values[FieldName] := the field's value; a null text or date field
    // gives an empty text, any other null field 0.
    void SetValueFromField(const data::DataSet &DataSet, const QString &FieldName);

    // Placement against the screen and the main window.
    void FitFormToScreen(bool BelowMainWindow);
    void CheckFormBounds();

    // The caption of the twin question, the identity the twin search
    // compares (with ID) and the key of the stored state: stored data, never
    // to be changed once released. Empty: no state is kept.
    [[nodiscard]] virtual QString ViewName() const;
    [[nodiscard]] virtual int HelpContext() const;
    virtual void StoreSelection();
    virtual void GetProperty(const QString &Name, rtl::Variant &Value);
    virtual void SetProperty(const QString &Name, const rtl::Variant &Value);
    // Descendants read and write their own nodes and call the inherited one.
    virtual void LoadState(controls::XmlNode &XML);
    virtual void SaveState(controls::XmlNode &XML);

protected:
    // Only ViewDeleter (and a form that owns its view, through it) ends a view.
    virtual ~TView();
    friend struct ViewDeleter;

    // The class of the form to make; a new form without a parent. The
    // default raises "Abstract method called: TView.FormClass".
    [[nodiscard]] virtual std::unique_ptr<TViewForm> FormClass();

    // The key changes once a new record is saved; only descendants that
    // know what it names change it.
    void setID(int value) { m_id = value; }

    // Places the prepared form, shows it modeless and tells the main window
    // (code 1). Ownership is the caller's business (Show, or the reference
    // collector for its resident views).
    void showModeless();

private:
    void completeCreate();
    void findTwin();
    void loadStoredState();
    void storeState() noexcept;
    // The first half of destruction, run while the object is still whole.
    void destroy() noexcept;

    std::unique_ptr<controls::XmlNode> m_stateXML;
    QPointer<TViewForm> m_form;
    shell::TVariantMap m_values;
    shell::TVariantMap m_params;
    shell::TStoreVars m_context;
    int m_id = 0;
    bool m_saved = false;
    bool m_alreadyOpen = false;
    bool m_resident = false;
    bool m_destroying = false;
    bool m_stateRead = false;
};

} // namespace views
