#pragma once

#include <QHash>
#include <QString>

#include <vector>

class Ligacao;

// A product code a recoding of "Passo 5" changed stays changed: every row
// reads a product code of the source (which keeps the old codes) through the
// recodings' own record, the report table ProdutosRecodificados.
//
// The record is replayed in the order it was written, each recoding moving the
// product that held its old code then: a chain (old, mid, new) ends at the
// newest code, a code given back (A to B, then B to A) is the product's own
// again, and a code one recoding freed and a later one gave to another product
// is that other product's.
class CodigosRecodificados {
public:
    struct Recodificacao {
        QString antigo, novo;
    };
    CodigosRecodificados() = default;
    // From the record's rows, oldest first.
    explicit CodigosRecodificados(const std::vector<Recodificacao> &recodificacoes);
    // The target's record; none when the table does not exist.
    static CodigosRecodificados Le(Ligacao &destino);

    // The code as the target holds it after the recodings; the code itself
    // when none moved it. Compared as the target compares codes (case and
    // trailing blanks aside).
    QString Actual(const QString &codigo) const;

private:
    // By the code as the conversion makes it (its key): the code now.
    QHash<QString, QString> actual_;
};

// A product code of the source, as the conversion makes it (apostrophes
// replaced, zero-filled), as the target holds it after the recodings. The
// record is read once per connection: a recoding is a command of its own, on
// a connection of its own.
QString CodigoProdutoActual(Ligacao &destino, const QString &codigo);
