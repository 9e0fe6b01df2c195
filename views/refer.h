#pragma once

#include "views/view.h"
#include "views/view_collector.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace controls {
class TobContext;
}

namespace views {

class TRefer;

// A reference class as a value: the class operations the reference
// collector asks by reference name, besides making a view.
class TReferClass : public TViewClass
{
public:
    [[nodiscard]] virtual QString ReferenceName() const = 0;
    virtual void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context) const = 0;
    virtual void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) const = 0;
    // A new view for one choice that starts at cdVal and Val.
    [[nodiscard]] virtual ViewPtr<TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                         controls::TobContext *Context) const = 0;
    // The class stands for SQL lists, whose own objects answer.
    [[nodiscard]] virtual bool IsSQLList() const { return false; }
};

// A reference window written as a class (clients, goods, document types):
// answers the text of a key, a choice and the empty value. The class
// operations are static members that a descendant hides with its own
// (ReferenceName, GetValue, ZeroValue, CreateForInput); referClass<V>()
// forwards to them. A descendant's StoreSelection puts at least "cdVal" (the
// key) and "Val" (the text) into Values.
//
//     class TClientRefer : public views::TViewList {
//     public:
//         using TViewList::TViewList;
//         static QString ReferenceName() { return QStringLiteral("ClientRef"); }
//         static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *) {
//             if (!IsZeroValue(cdVal, Val, Accept))
//                 QueryValue(QStringLiteral("select CLIENT from CLIENTREF where CDCLIENT = :K"),
//                            {{QStringLiteral("K"), cdVal}}, Val, Accept);
//         }
//     };
//     ReferenceCollector().RegisterReference(views::referClass<TClientRefer>());
class TRefer : public TView
{
public:
    using TView::TView;

    // Distinguishes the kept windows of one reference (one per edit, as a
    // rule); set by the collector for a choice.
    [[nodiscard]] const QString &ReferenceKind() const { return m_referenceKind; }
    void SetReferenceKind(const QString &kind) { m_referenceKind = kind; }
    // Made for one choice with a context: freed after it.
    [[nodiscard]] bool FreeAfterInput() const { return m_freeAfterInput; }
    void SetFreeAfterInput(bool value) { m_freeAfterInput = value; }

    // Class operations: the defaults a descendant hides.
    [[nodiscard]] static QString ReferenceName() { return {}; }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    static void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    // Null here means "make the class with an empty parameter text";
    // descendants return their own view, parameters read from the context.
    [[nodiscard]] static ViewPtr<TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                        controls::TobContext *Context);

    // Helpers of descendants' GetValue. The one-value select gets its
    // values bound: Accept and Val := the value when exactly one row came.
    static void QueryValue(const QString &SQL, const std::vector<std::pair<QString, QVariant>> &Bindings, QString &Val,
                           bool &Accept);
    // True for key 0, and then Val := "Нет", Accept := True.
    static bool IsZeroValue(int cdVal, QString &Val, bool &Accept);

    // The window in select mode; when it closed with OK, cdVal and Val from
    // Values.
    virtual void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context);

    // ReferenceName + "_" + ReferenceKind; empty without a reference name.
    [[nodiscard]] QString GetInstanceName() const;
    // The reference name the kept window is known by: the class's, or for a
    // view of an SQL list that list's.
    [[nodiscard]] virtual QString InstanceReferenceName() const { return m_classReferenceName; }
    void setClassReferenceName(const QString &name) { m_classReferenceName = name; }

protected:
    // Drops its entry among the collector's kept windows.
    ~TRefer() override;

private:
    QString m_referenceKind;
    QString m_classReferenceName;
    bool m_freeAfterInput = false;
};

template <class V>
class TReferClassOf : public TReferClass
{
public:
    [[nodiscard]] ViewPtr<TView> Create(const QString &params) const override { return make(params); }
    [[nodiscard]] QString ReferenceName() const override { return V::ReferenceName(); }
    void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context) const override
    {
        V::GetValue(cdVal, Val, Accept, Context);
    }
    void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) const override
    {
        V::ZeroValue(cdVal, Val, Accept, Context);
    }
    [[nodiscard]] ViewPtr<TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                 controls::TobContext *Context) const override
    {
        ViewPtr<TRefer> view = V::CreateForInput(cdVal, Val, Accept, Context);
        if (!view)
            view = make(QString());
        view->setClassReferenceName(V::ReferenceName());
        return view;
    }
    [[nodiscard]] static const TReferClassOf &instance()
    {
        static const TReferClassOf self;
        return self;
    }

private:
    [[nodiscard]] static ViewPtr<TRefer> make(const QString &params)
    {
        ViewPtr<TRefer> view = TView::make<V>(params);
        view->setClassReferenceName(V::ReferenceName());
        return view;
    }
};

// The class object of reference class V; lives as long as the program.
template <class V>
[[nodiscard]] const TReferClass *referClass()
{
    return &TReferClassOf<V>::instance();
}

} // namespace views
