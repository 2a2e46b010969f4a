#pragma once

#include <QString>
#include <QStringList>

// The status caption: the text last set and, below it, the texts added to it
// since (a product code per posted line), of which only the last few are
// kept, as many as the label shows: a document of many lines adds one a line.
class TextoEstado {
public:
    static constexpr int Acrescentos = 6;

    void Define(const QString &texto)
    {
        base_ = texto;
        cauda_.clear();
    }
    void Acrescenta(const QString &texto)
    {
        if (cauda_.size() == Acrescentos)
            cauda_.removeFirst();
        cauda_ << texto;
    }
    QString Texto() const { return base_ + cauda_.join(QString()); }
    // The text set, and the texts added since, oldest first.
    const QString &Base() const { return base_; }
    const QStringList &Cauda() const { return cauda_; }

private:
    QString base_;
    QStringList cauda_;
};
