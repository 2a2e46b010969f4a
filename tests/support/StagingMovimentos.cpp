#include "support/StagingMovimentos.h"

#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "support/TabelaStaging.h"

namespace {

// A document header file: the party code of its size, Num3 for the clients'.
void CriaCabecalhos(Ligacao &staging, const QString &tabela, int tamanhoCodi, bool comNum3)
{
    std::vector<CampoCopia> campos{{"CODI", 'C', tamanhoCodi}, {"NUM1", 'C', 10}, {"NUM2", 'C', 2}};
    if (comNum3)
        campos.push_back({"NUM3", 'C', 4});
    for (const CampoCopia &c : std::initializer_list<CampoCopia>{{"TIPO", 'C', 1},
                                                                 {"DATA", 'D', 8},
                                                                 {"VENC", 'D', 8},
                                                                 {"DESC", 'C', 30},
                                                                 {"NCON", 'C', 12},
                                                                 {"OBSE", 'C', 40}})
        campos.push_back(c);
    for (const char *nome : {"MER1", "MER2", "MER3", "MER4", "IVA1", "IVA2", "IVA3", "IVA4", "VALO", "PAGO"})
        campos.push_back({nome, 'N', 12});
    CriaTabelaDaCopia(staging, tabela, campos);
}

// A header row: the columns before Tipo as the caller gives them, then the
// ones every header has.
int32_t InsereCabecalho(Ligacao &staging, const QString &tabela, const CabecalhoOrigem &d, QStringList colunas,
                        QVariantList valores)
{
    colunas << QStringLiteral("TIPO") << QStringLiteral("DATA") << QStringLiteral("VENC")
            << staging.dialecto().Identificador(QStringLiteral("DESC")) << QStringLiteral("NCON")
            << QStringLiteral("OBSE") << QStringLiteral("VALO") << QStringLiteral("PAGO");
    valores << d.tipo << d.data << d.venc << d.desc << d.ncon << d.obse << MontanteStaging(d.valo)
            << MontanteStaging(d.pago);
    for (int i = 0; i < 4; ++i) {
        colunas << QStringLiteral("MER%1").arg(i + 1) << QStringLiteral("IVA%1").arg(i + 1);
        valores << MontanteStaging(d.mer.value(i)) << MontanteStaging(d.iva.value(i));
    }
    return InsereRegisto(staging, tabela, colunas, valores);
}

} // namespace

void CriaZdCl03(Ligacao &staging, int tamanhoCodi) { CriaCabecalhos(staging, QStringLiteral("ZDCL03"), tamanhoCodi, true); }
void CriaZdFr03(Ligacao &staging, int tamanhoCodi) { CriaCabecalhos(staging, QStringLiteral("ZDFR03"), tamanhoCodi, false); }
void CriaZdOc03(Ligacao &staging) { CriaCabecalhos(staging, QStringLiteral("ZDOC03"), 10, false); }

int32_t InsereDocumentoFornecedor(Ligacao &staging, const QString &tabela, const DocumentoFornecedorOrigem &d)
{
    return InsereCabecalho(
        staging, tabela, d,
        {QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("NUM1"), QStringLiteral("NUM2")},
        {d.convertido, d.codi, d.num1.isNull() ? QVariant() : QVariant(d.num1), d.num2});
}

int32_t InsereDocumentoCliente(Ligacao &staging, const DocumentoCliente &d)
{
    return InsereCabecalho(staging, QStringLiteral("ZDCL03"), d,
                           {QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("NUM1"),
                            QStringLiteral("NUM2"), QStringLiteral("NUM3")},
                           {d.convertido, d.codi, d.num1, d.num2, d.num3});
}

void CriaZdPr03DaCopia(Ligacao &staging, int tamanhoCodigos)
{
    auto largura = [tamanhoCodigos](int sample) { return tamanhoCodigos > 0 ? tamanhoCodigos : sample; };
    std::vector<CampoCopia> campos{{"CLIE", 'C', largura(12)}, {"FORN", 'C', largura(10)}, {"NUM1", 'C', 10},
                                   {"NUM2", 'C', 2}, {"NUM3", 'C', 4}, {"TIPO", 'C', 1}, {"CODI", 'C', largura(16)},
                                   {"NOME", 'C', 40},
                                   {"DESC", 'C', 30}, {"DATA", 'D', 8},  {"UNID", 'C', 4},  {"VEND", 'C', 3}};
    for (const char *nome : {"PUNI", "VALO", "QUAN", "DESC1", "DESC2", "DESC3", "IVA", "DESP", "TPRO"})
        campos.push_back({nome, 'N', 12, 4});
    CriaTabelaDaCopia(staging, QStringLiteral("ZDPR03"), campos);
    staging.Executa(staging.dialecto().CriaIndice(QStringLiteral("Clie_Convertido_Num3_Num2_Num1"), QStringLiteral("ZDPR03"),
                                                  {QStringLiteral("CLIE"), QStringLiteral("CONVERTIDO"), QStringLiteral("NUM3"),
                                                   QStringLiteral("NUM2"), QStringLiteral("NUM1")}));
}

int32_t InsereLinhaProduto(Ligacao &staging, const LinhaProduto &l)
{
    return InsereRegisto(
        staging, QStringLiteral("ZDPR03"),
        {QStringLiteral("CONVERTIDO"), QStringLiteral("CLIE"), QStringLiteral("FORN"), QStringLiteral("NUM1"),
         QStringLiteral("NUM2"), QStringLiteral("NUM3"), QStringLiteral("TIPO"), QStringLiteral("CODI"),
         QStringLiteral("NOME"), QStringLiteral("DATA"), QStringLiteral("QUAN"), QStringLiteral("PUNI"),
         QStringLiteral("IVA"), QStringLiteral("UNID"), QStringLiteral("VEND"),
         staging.dialecto().Identificador(QStringLiteral("DESC"))},
        {l.convertido, l.clie, l.forn, l.num1, l.num2, l.num3, l.tipo, l.codi, l.nome, l.data, MontanteStaging(l.quan),
         MontanteStaging(l.puni), MontanteStaging(l.iva), QStringLiteral("UN"), QStringLiteral("1"), l.desc});
}

void InsereTipoComChave(Ligacao &destino, const QString &codigo, const QString &observa, const QString &modulo,
                         const QString &afectaCli, const QString &afectaStk, const QString &ultNumero)
{
    const QString na = QStringLiteral("NA");
    InsereTipoMovTeste(destino, {codigo, ultNumero, modulo, afectaStk, afectaCli, na, na, na, 1, observa});
}
