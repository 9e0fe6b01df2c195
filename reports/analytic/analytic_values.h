#pragma once

#include "reports/analytic/analytic_params.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace controls {
class XmlNode;
}

namespace reports::analytic {

// One value array: point keys ("<x>_<label>", upper case) to Y values in
// the order first met, and the lines describing its parameters.
struct TValueArray
{
    QString name;
    std::vector<std::pair<QString, double>> points;
    QStringList captions;

    void set(const QString &key, double value);
};

// The value arrays of one analytic window.
using TAnalyticValues = std::vector<TValueArray>;

// What a build runs, taken at build time from what the administrators
// wrote (the function's descriptor and the procedure's own descriptions),
// never from the stored parameters a user may have edited.
struct TFunctionPlan
{
    QString procedure;
    FunctionSQL select;
    std::map<QString, QString> splitSQL; // input name -> its split statement
    std::vector<InputParam> inputs;
};

// The procedure a prepared function calls ("FUNCTION" of its parameters):
// the function's own name or one of its descriptor's modes, present in the
// database. throws rtl::Error when it is neither or missing, data::Error
// for a name that is no identifier, and for a split statement that is no
// plain select.
[[nodiscard]] TFunctionPlan PlanFunctionBuild(const controls::XmlNode &params, const QString &functionName,
                                              const QString &descriptorXML);

// The arrays of one function: F_0, F_1, ... one a combination of its split
// parameters' rows (all-zero arrays dropped, their numbers not reused).
// throws rtl::Error for a parameter without a value or a split parameter
// without a statement; data::Error from the database.
void BuildValueArrays(const controls::XmlNode &params, const QString &F, const TFunctionPlan &plan,
                      TAnalyticValues &values);

} // namespace reports::analytic
