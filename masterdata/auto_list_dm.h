#pragma once

#include <QString>

namespace masterdata {

// A vehicle chosen from a client's list.
struct TClientAuto
{
    QString MarkModel;
    QString StateNumber;
    QString Driver;
    double Price = 0;
};

// The vehicle list of a client (the SQL list "Автомобили"): modeless without
// a Select button.
void ShowClientAutos(int cdClient);
// The same list modally with a Select button; true with the chosen vehicle.
bool SelectClientAuto(int cdClient, TClientAuto &Auto);

// "ShowClientAutos" (cdClient) and "SelectClientAuto" (cdClient -> MarkModel,
// StateNumber, Driver, Price; empty when nothing was chosen).
void RegisterClientAutos();

} // namespace masterdata
