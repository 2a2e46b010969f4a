#pragma once

#include <QString>
#include <QVariant>

// Qt binds a null QString as a database Null; the conversion means empty
// text by it (QString() is the empty default everywhere). Only a null
// QVariant is a Null.
inline QVariant ValorParaBD(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && !v.isNull() && v.toString().isNull())
        return QVariant(QString::fromLatin1("", 0));
    return v;
}
