#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class Ligacao;

// The movement files of the staging database as the staging copy makes them
// (columns as dBase gives them, index included), and rows for them.

// The party code as wide as the sample's field, or as given (a wider dBase
// field makes a wider column).
void CriaZdCl03(Ligacao &staging, int tamanhoCodi = 12);
// ZdPr03 made from the dBase fields by the copy itself (LinhasProduto.h's
// CriaZdPr03 writes the table's definition by hand); tamanhoCodigos above 0
// widens the client, supplier and product codes to it.
void CriaZdPr03DaCopia(Ligacao &staging, int tamanhoCodigos = 0);

// The columns a client's and a supplier's or other creditor's document
// header share; amounts as text ("12.5").
struct CabecalhoOrigem {
    QString codi;
    QString num1 = QStringLiteral("1");
    QString num2;
    QString tipo;
    QString data = QStringLiteral("15/03/2005");
    QString venc;
    QString desc = QStringLiteral("Factura");
    QString ncon, obse;
    QStringList mer{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QStringList iva{QStringLiteral("23"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QString valo = QStringLiteral("123");
    QString pago = QStringLiteral("0");
    QString convertido = QStringLiteral("N");
};

// A client document header of ZdCl03.
struct DocumentoCliente : CabecalhoOrigem {
    QString num3 = QStringLiteral("1");
    DocumentoCliente()
    {
        codi = QStringLiteral("1");
        num2 = QStringLiteral("FT");
        tipo = QStringLiteral("D");
    }
};
// The new row's NumRegisto.
int32_t InsereDocumentoCliente(Ligacao &staging, const DocumentoCliente &d);

// ZdFr03 and ZdOc03: the supplier and other-creditor document headers.
void CriaZdFr03(Ligacao &staging, int tamanhoCodi = 10);
void CriaZdOc03(Ligacao &staging);

// A supplier (ZdFr03) or other-creditor (ZdOc03) document header. A null
// num1 is stored as Null.
struct DocumentoFornecedorOrigem : CabecalhoOrigem {
    DocumentoFornecedorOrigem()
    {
        codi = QStringLiteral("F1");
        num2 = QStringLiteral("FC");
        tipo = QStringLiteral("C");
    }
};
// Into "ZDFR03" or "ZDOC03"; the new row's NumRegisto.
int32_t InsereDocumentoFornecedor(Ligacao &staging, const QString &tabela, const DocumentoFornecedorOrigem &d);

// A product line of ZdPr03.
struct LinhaProduto {
    QString clie, forn;
    QString num1 = QStringLiteral("1");
    QString num2 = QStringLiteral("FT");
    QString num3 = QStringLiteral("1");
    QString tipo = QStringLiteral("D");
    QString codi = QStringLiteral("P1");
    QString nome = QStringLiteral("Produto");
    QString desc; // the line's description, for status and report lines
    QString data = QStringLiteral("15/03/2005");
    QString quan = QStringLiteral("2");
    QString puni = QStringLiteral("10");
    QString iva = QStringLiteral("23");
    QString convertido = QStringLiteral("N");
};
int32_t InsereLinhaProduto(Ligacao &staging, const LinhaProduto &l);

// A movement type of the target with its source key, module, effects and series
// (AfectaFor, AfectaBan and AfectaCaixa "NA", AfectaIva 1).
void InsereTipoComChave(Ligacao &destino, const QString &codigo, const QString &observa, const QString &modulo,
                         const QString &afectaCli = QStringLiteral("D+"),
                         const QString &afectaStk = QStringLiteral("NA"),
                         const QString &ultNumero = QStringLiteral("00000000"));
