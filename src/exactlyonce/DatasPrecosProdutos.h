#pragma once

#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class Ligacao;

// A product's last prices (UltPrecoCompra, UltPrecoCusto, PrecoMedioCusto)
// follow its latest stock entry still in the target, whatever order the
// conversion rows run in and whatever their deletes took back. Entries are
// ordered by date; of one date by the table list's order of the rows that
// posted them, then by their source row (NumRegisto); of one source row the
// last posted counts.
//
// Kept in the program's own table DatasPrecosProdutos of the target, written
// with the entry so that it commits with it: per product, the latest entry of
// each group that a delete takes back whole (a row of the list; the leftover
// lines of row 25 per party kind, which the delete of rows 15 and 16 takes
// back) with the prices it set, and the prices the product had before any
// entry set them (the master's). A delete drops its groups and gives the
// product the prices of the latest entry left, or, with none left, those it
// had before. A stock exit copies the prices the rows up to its own left.
//
// Rows written by earlier versions hold only the date of the entry that set
// the prices (and whether it was the opening stock): they still keep older
// entries from setting them, and a delete drops one whose entry is gone.

// Creates the table when missing; adds what one of an earlier version lacks.
void PreparaDatasPrecosProdutos(Ligacao &destino);

// The prices a stock entry gives a product.
struct PrecosEntrada {
    QVariant compra, custo, medio;
};

// Whether a stock entry of the product dated `data` ("yyyy-mm-dd"), posted by
// the conversion under way for its current source row (`cliFor` the party
// kind of its lines: "C", "F" or empty), sets its prices; recorded either way.
bool RegistaEntradaPrecos(Ligacao &destino, const QString &codigo, const QString &data, const QString &cliFor,
                          const PrecosEntrada &precos);

// The prices a stock exit of the product, posted by the conversion under way,
// copies: those of the latest entry of its row and of the rows before it in
// the table list (what the rows before it left, as in a run of the whole
// list, whatever later rows hold), or, before any, the master's. Nothing when
// the table cannot tell (no entry recorded, or only an earlier version's
// date): the product's own prices then.
std::optional<PrecosEntrada> PrecosDaSaida(Ligacao &destino, const QString &codigo);

// Inside the delete of a section (its key), after its rows went: its entries
// are no longer the products' (nor the leftover lines of the party kind
// `cliForRetomadas` took back, when not empty); each product whose prices one
// of them set gets those of its latest entry left, or those it had before.
void RepoePrecosProdutos(Ligacao &destino, const QString &seccao, const QString &cliForRetomadas);

// The products the table records (their codes as the server compares them:
// ChaveComoBD); none when it is missing.
QSet<QString> ProdutosComEntradas(Ligacao &destino);

// The product `codigo`, which the table records, inserted again by its
// master row (its delete took it): what it holds now is what it has before
// any entry, and its prices those of its latest entry still in the target,
// as a delete of a row of entries leaves them.
void PrecosDasEntradasDoProduto(Ligacao &destino, const QString &codigo);

// A recoding of product codes, in its transaction: each product it recodes
// takes its rows here to its new code, so that a later delete or a later row
// gives the product under its new code its prices. Whether the table is there
// is asked once.
class CodigosDatasPrecos {
public:
    explicit CodigosDatasPrecos(Ligacao &destino);
    void Recodifica(const QString &antigo, const QString &novo);

private:
    Ligacao &destino_;
    bool existe_;
};
