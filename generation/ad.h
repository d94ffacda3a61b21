#pragma once

#include <QList>
#include <QString>
#include <memory>

class zvAdObject;

// One ad while it is generated.
struct zvAd {
    QString folder;    // the folder that receives the ad's files
    double height = 0; // millimetres, a whole number
    QString name;      // the file name without ending, from the name mask
    QList<std::shared_ptr<zvAdObject>> objects;
    double width = 0; // millimetres
};
