#include "support/StagingMovimentos.h"

#include "app/ConverteDbfParaSql.h"
#include "common/Montante.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"

#include <QVariantList>

namespace {

void CriaTabelaStaging(Ligacao &staging, const QString &nome, const std::vector<CampoDbf> &campos)
{
    CriaTabela(staging, DefinicaoTabelaStaging(nome, campos));
}

QVariant Dinheiro(const QString &texto)
{
    return Montante::DeTexto(texto).value_or(Montante()).ParaVariant();
}

int32_t Insere(Ligacao &l, const QString &tabela, const QStringList &colunas, const QVariantList &valores)
{
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i)
        marcas << QStringLiteral("?");
    const int32_t n = l.InsereDevolveIdentidade(QStringLiteral("insert into %1 (%2) values (%3)")
                                                    .arg(tabela, colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                                                valores)
                          .toInt();
    l.ConfirmaGrupo();
    return n;
}

} // namespace

void CriaZdCl03(Ligacao &staging)
{
    std::vector<CampoDbf> campos;
    for (const auto &[nome, tamanho] : std::initializer_list<std::pair<const char *, int>>{
             {"CODI", 12}, {"NUM1", 10}, {"NUM2", 2}, {"NUM3", 4}, {"TIPO", 1}, {"DATA", 8}, {"VENC", 8},
             {"DESC", 30}, {"NCON", 12}, {"OBSE", 40}})
        campos.push_back({QString::fromLatin1(nome), (nome == std::string("DATA") || nome == std::string("VENC")) ? 'D' : 'C', tamanho});
    for (const char *nome : {"MER1", "MER2", "MER3", "MER4", "IVA1", "IVA2", "IVA3", "IVA4", "VALO", "PAGO"})
        campos.push_back({QString::fromLatin1(nome), 'N', 12, 2});
    CriaTabelaStaging(staging, QStringLiteral("ZDCL03"), campos);
}

namespace {

void CriaDocumentosFornecedor(Ligacao &staging, const QString &tabela)
{
    std::vector<CampoDbf> campos;
    for (const auto &[nome, tamanho] : std::initializer_list<std::pair<const char *, int>>{
             {"CODI", 10}, {"NUM1", 10}, {"NUM2", 2}, {"TIPO", 1}, {"DATA", 8}, {"VENC", 8}, {"DESC", 30},
             {"NCON", 12}, {"OBSE", 40}})
        campos.push_back({QString::fromLatin1(nome), (nome == std::string("DATA") || nome == std::string("VENC")) ? 'D' : 'C', tamanho});
    for (const char *nome : {"MER1", "MER2", "MER3", "MER4", "IVA1", "IVA2", "IVA3", "IVA4", "VALO", "PAGO"})
        campos.push_back({QString::fromLatin1(nome), 'N', 12, 2});
    CriaTabelaStaging(staging, tabela, campos);
}

} // namespace

void CriaZdFr03(Ligacao &staging) { CriaDocumentosFornecedor(staging, QStringLiteral("ZDFR03")); }
void CriaZdOc03(Ligacao &staging) { CriaDocumentosFornecedor(staging, QStringLiteral("ZDOC03")); }

int32_t InsereDocumentoFornecedor(Ligacao &staging, const QString &tabela, const DocumentoFornecedorOrigem &d)
{
    QStringList colunas{QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("NUM1"),
                        QStringLiteral("NUM2"), QStringLiteral("TIPO"), QStringLiteral("DATA"),
                        QStringLiteral("VENC"), staging.dialecto().Identificador(QStringLiteral("DESC")),
                        QStringLiteral("NCON"), QStringLiteral("OBSE"), QStringLiteral("VALO"), QStringLiteral("PAGO")};
    QVariantList valores{d.convertido, d.codi, d.num1.isNull() ? QVariant() : QVariant(d.num1), d.num2, d.tipo, d.data,
                         d.venc, d.desc, d.ncon, d.obse, Dinheiro(d.valo), Dinheiro(d.pago)};
    for (int i = 0; i < 4; ++i) {
        colunas << QStringLiteral("MER%1").arg(i + 1) << QStringLiteral("IVA%1").arg(i + 1);
        valores << Dinheiro(d.mer.value(i)) << Dinheiro(d.iva.value(i));
    }
    return Insere(staging, tabela, colunas, valores);
}

void CriaZdPr03DaCopia(Ligacao &staging)
{
    std::vector<CampoDbf> campos;
    for (const auto &[nome, tamanho] : std::initializer_list<std::pair<const char *, int>>{
             {"CLIE", 12}, {"FORN", 10}, {"NUM1", 10}, {"NUM2", 2}, {"NUM3", 4}, {"TIPO", 1}, {"CODI", 16},
             {"NOME", 40}, {"DESC", 30}, {"DATA", 8}, {"UNID", 4}, {"VEND", 3}})
        campos.push_back({QString::fromLatin1(nome), nome == std::string("DATA") ? 'D' : 'C', tamanho});
    for (const char *nome : {"PUNI", "VALO", "QUAN", "DESC1", "DESC2", "DESC3", "IVA", "DESP", "TPRO"})
        campos.push_back({QString::fromLatin1(nome), 'N', 12, 4});
    CriaTabelaStaging(staging, QStringLiteral("ZDPR03"), campos);
    staging.Executa(staging.dialecto().CriaIndice(QStringLiteral("Clie_Convertido_Num3_Num2_Num1"), QStringLiteral("ZDPR03"),
                                                  {QStringLiteral("CLIE"), QStringLiteral("CONVERTIDO"), QStringLiteral("NUM3"),
                                                   QStringLiteral("NUM2"), QStringLiteral("NUM1")}));
}

int32_t InsereDocumentoCliente(Ligacao &staging, const DocumentoCliente &d)
{
    QStringList colunas{QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("NUM1"),
                        QStringLiteral("NUM2"), QStringLiteral("NUM3"), QStringLiteral("TIPO"),
                        QStringLiteral("DATA"), QStringLiteral("VENC"), staging.dialecto().Identificador(QStringLiteral("DESC")),
                        QStringLiteral("NCON"), QStringLiteral("OBSE"), QStringLiteral("VALO"), QStringLiteral("PAGO")};
    QVariantList valores{d.convertido, d.codi, d.num1, d.num2, d.num3, d.tipo, d.data, d.venc, d.desc, d.ncon,
                         d.obse, Dinheiro(d.valo), Dinheiro(d.pago)};
    for (int i = 0; i < 4; ++i) {
        colunas << QStringLiteral("MER%1").arg(i + 1) << QStringLiteral("IVA%1").arg(i + 1);
        valores << Dinheiro(d.mer.value(i)) << Dinheiro(d.iva.value(i));
    }
    return Insere(staging, QStringLiteral("ZDCL03"), colunas, valores);
}

int32_t InsereLinhaProduto(Ligacao &staging, const LinhaProduto &l)
{
    return Insere(staging, QStringLiteral("ZDPR03"),
                  {QStringLiteral("CONVERTIDO"), QStringLiteral("CLIE"), QStringLiteral("FORN"), QStringLiteral("NUM1"),
                   QStringLiteral("NUM2"), QStringLiteral("NUM3"), QStringLiteral("TIPO"), QStringLiteral("CODI"),
                   QStringLiteral("NOME"), QStringLiteral("DATA"), QStringLiteral("QUAN"), QStringLiteral("PUNI"),
                   QStringLiteral("IVA"), QStringLiteral("UNID"), QStringLiteral("VEND"),
                   staging.dialecto().Identificador(QStringLiteral("DESC"))},
                  {l.convertido, l.clie, l.forn, l.num1, l.num2, l.num3, l.tipo, l.codi, l.nome, l.data,
                   Dinheiro(l.quan), Dinheiro(l.puni), Dinheiro(l.iva), QStringLiteral("UN"), QStringLiteral("1"), l.desc});
}

void InsereTipoComChave(Ligacao &destino, const QString &codigo, const QString &observa, const QString &modulo,
                         const QString &afectaCli, const QString &afectaStk, const QString &ultNumero)
{
    Insere(destino, QStringLiteral("TabTipoMov"),
           {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("UltNumero"), QStringLiteral("Modulo"),
            QStringLiteral("AfectaStk"), QStringLiteral("AfectaCli"), QStringLiteral("AfectaFor"),
            QStringLiteral("AfectaBan"), QStringLiteral("AfectaCaixa"), QStringLiteral("AfectaIva"),
            QStringLiteral("Observa")},
           {codigo, codigo, ultNumero, modulo, afectaStk, afectaCli, QStringLiteral("NA"), QStringLiteral("NA"),
            QStringLiteral("NA"), 1, observa});
}
