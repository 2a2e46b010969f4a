#include "support/StagingCaixaBancos.h"

#include "app/ConverteDbfParaSql.h"
#include "common/Montante.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"

#include <QVariantList>

namespace {

struct Campo {
    const char *nome;
    char tipo;
    int tamanho;
};

void CriaTabelaStaging(Ligacao &staging, const QString &nome, std::initializer_list<Campo> campos)
{
    std::vector<CampoDbf> dbf;
    for (const Campo &c : campos)
        dbf.push_back({QString::fromLatin1(c.nome), c.tipo, c.tamanho, c.tipo == 'N' ? 2 : 0});
    CriaTabela(staging, DefinicaoTabelaStaging(nome, dbf));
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

int32_t InsereBanco(Ligacao &staging, const QString &tabela, const MovimentoBanco &m, bool comCons)
{
    QStringList colunas{QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("NUM1"),
                        QStringLiteral("NUM2"), QStringLiteral("TIPO"), QStringLiteral("DATA"),
                        QStringLiteral("VALO"), staging.dialecto().Identificador(QStringLiteral("DESC")),
                        QStringLiteral("OBSE")};
    QVariantList valores{m.convertido, m.codi, m.num1, m.num2, m.tipo, m.data, Dinheiro(m.valo), m.desc, m.obse};
    if (comCons) {
        colunas << QStringLiteral("CONS");
        valores << m.cons;
    }
    return Insere(staging, tabela, colunas, valores);
}

} // namespace

void CriaZdBc03(Ligacao &staging)
{
    CriaTabelaStaging(staging, QStringLiteral("ZDBC03"),
                      {{"CODI", 'C', 10}, {"NUM1", 'C', 10}, {"NUM2", 'C', 2}, {"TIPO", 'C', 1}, {"DATA", 'D', 8},
                       {"VALO", 'N', 12}, {"DESC", 'C', 30}, {"OBSE", 'C', 40}, {"CONS", 'C', 3}});
}

void CriaZdBc04(Ligacao &staging)
{
    CriaTabelaStaging(staging, QStringLiteral("ZDBC04"),
                      {{"CODI", 'C', 10}, {"NUM1", 'C', 10}, {"NUM2", 'C', 2}, {"TIPO", 'C', 1}, {"DATA", 'D', 8},
                       {"VALO", 'N', 12}, {"DESC", 'C', 30}, {"OBSE", 'C', 40}});
}

void CriaZdCx03(Ligacao &staging)
{
    CriaTabelaStaging(staging, QStringLiteral("ZDCX03"),
                      {{"CODI", 'C', 6}, {"NUM1", 'C', 10}, {"NUM2", 'C', 2}, {"NUM3", 'C', 4}, {"TIPO", 'C', 1},
                       {"DATA", 'D', 8}, {"DESC", 'C', 40}, {"VALO", 'N', 12}});
}

int32_t InsereMovimentoBanco(Ligacao &staging, const MovimentoBanco &m)
{
    return InsereBanco(staging, QStringLiteral("ZDBC03"), m, true);
}

int32_t InsereChequePreDatado(Ligacao &staging, const MovimentoBanco &m)
{
    return InsereBanco(staging, QStringLiteral("ZDBC04"), m, false);
}

int32_t InsereMovimentoCaixa(Ligacao &staging, const MovimentoCaixa &m)
{
    return Insere(staging, QStringLiteral("ZDCX03"),
                  {QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("NUM1"), QStringLiteral("NUM2"),
                   QStringLiteral("NUM3"), QStringLiteral("TIPO"), QStringLiteral("DATA"),
                   staging.dialecto().Identificador(QStringLiteral("DESC")), QStringLiteral("VALO")},
                  {m.convertido, m.codi, m.num1, m.num2, m.num3, m.tipo, m.data, m.desc, Dinheiro(m.valo)});
}

void InsereTipoCaixaBanco(Ligacao &destino, const QString &codigo, const QString &observa, const QString &afectaBan,
                          const QString &afectaCaixa, const QString &ultNumero)
{
    Insere(destino, QStringLiteral("TabTipoMov"),
           {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("UltNumero"), QStringLiteral("Modulo"),
            QStringLiteral("AfectaStk"), QStringLiteral("AfectaCli"), QStringLiteral("AfectaFor"),
            QStringLiteral("AfectaBan"), QStringLiteral("AfectaCaixa"), QStringLiteral("AfectaIva"),
            QStringLiteral("Observa")},
           {codigo, codigo, ultNumero, afectaBan == QLatin1String("NA") ? QStringLiteral("CX") : QStringLiteral("BC"),
            QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA"), afectaBan, afectaCaixa, 0, observa});
}
