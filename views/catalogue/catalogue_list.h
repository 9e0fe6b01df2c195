#pragma once

#include "views/catalogue/catalogue_definition.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace controls {
class TobContext;
}
namespace data {
class DataSet;
class Query;
} // namespace data

namespace views {

class TKivSQLList;

// One list of the reference catalogue with the generic handlers its
// definition asks for: the text of a key by a bound, once-prepared select
// (or fixed texts, or a hook), the choice with parameters from the caller's
// context and the values it hands back, the cancel rule, the empty value.
// It owns its TKivSQLList and answers through the list's handlers.
class TCatalogueList : public QObject
{
    Q_OBJECT

public:
    TCatalogueList(std::unique_ptr<TKivSQLList> list, TCatalogueListDef def, QObject *parent = nullptr);
    ~TCatalogueList() override;

    [[nodiscard]] TKivSQLList &List() const { return *m_list; }
    [[nodiscard]] const TCatalogueListDef &Def() const { return m_def; }

    // The handlers, as the collector reaches them through the list.
    void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context);

    // --- helpers for the handlers and the hooks
    // throws "Нет параметров для справочника "<Title>"" without a context
    static void RequireContext(const QString &Title, const controls::TobContext *Context);
    // The context's value as a code: null, empty or no context give 0.
    [[nodiscard]] static int ContextCode(const controls::TobContext *Context, const QString &Name);
    // A parameter's value by its source; an invalid QVariant for "kept".
    [[nodiscard]] static QVariant ParamValue(const TCatalogueParam &Param, const controls::TobContext *Context);
    // Sets the parameters on the list before a choice (kept ones untouched).
    void ApplyParams(const std::vector<TCatalogueParam> &Params, const controls::TobContext *Context);
    // The context's direct values emptied, then each receive set from Row's
    // fields (by name, any case) or its fixed value; nothing without a context.
    static void Receive(const std::vector<TCatalogueReceive> &Receives, controls::TobContext *Context,
                        const std::function<QVariant(const QString &)> &Row);

    // The select under Key of this list, prepared on first use and kept
    // (prepared again after the connection was reopened); Bindings set,
    // opened. The caller reads it and closes it. throws data::Error
    data::Query &OpenPrepared(const QString &Key, const QString &SQL,
                              const std::vector<std::pair<QString, QVariant>> &Bindings);

private:
    void textBySelect(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] std::vector<std::pair<QString, QVariant>> bindings(const std::vector<TCatalogueParam> &Params,
                                                                     const controls::TobContext *Context) const;

    std::unique_ptr<TKivSQLList> m_list;
    TCatalogueListDef m_def;
    std::map<QString, std::unique_ptr<data::Query>> m_prepared;
};

} // namespace views
