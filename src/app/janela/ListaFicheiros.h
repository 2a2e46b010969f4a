#pragma once

#include <QListWidget>
#include <QString>

// A list of the files of one folder that match a pattern (as a file list box):
// the folder, the pattern and a refresh. Names are matched without regard to
// case, so ZDCL01.DBF is listed under "*.dbf"; they are sorted by name. The
// list shows a new folder or pattern once it is refreshed.
class ListaFicheiros : public QListWidget {
    Q_OBJECT
public:
    explicit ListaFicheiros(QWidget *pai = nullptr);

    // False, with the folder unchanged, when the path is not an existing folder.
    bool DefinePasta(const QString &pasta);
    QString Pasta() const { return pasta_; }
    void DefinePadrao(const QString &padrao);
    QString Padrao() const { return padrao_; }
    void Actualiza();
    QStringList Nomes() const;

private:
    QString pasta_;
    QString padrao_;
};
