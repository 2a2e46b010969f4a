#include "support/AtribuicoesOrigem.h"

#include "app/ConverteDbfParaSql.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "posting/LinhaDestino.h"

#include <string_view>

void CriaTabelasAtribuicao(Ligacao &staging, int tamanhoCodi)
{
    std::vector<CampoDbf> campos;
    for (const auto &[nome, tamanho] : std::initializer_list<std::pair<const char *, int>>{
             {"CODI", tamanhoCodi}, {"NUM1D", 10}, {"NUM2D", 2}, {"NUM3D", 4}, {"NUM1C", 10}, {"NUM2C", 2}, {"NUM3C", 4},
             {"DATA", 8}, {"DESCD", 30}, {"DESCC", 30}})
        campos.push_back({QString::fromLatin1(nome), std::string_view(nome) == "DATA" ? 'D' : 'C', tamanho});
    campos.push_back({QStringLiteral("VALO"), 'N', 12, 2});
    for (const char *tabela : {"ZDCL04", "ZDFR04", "ZDOC04"})
        CriaTabela(staging, DefinicaoTabelaStaging(QString::fromLatin1(tabela), campos));
    staging.ConfirmaGrupo();
}

int32_t InsereAtribuicao(Ligacao &staging, const QString &tabela, const LinhaAtribuicao &l)
{
    const int64_t n = InsereLinhaDestino(staging, tabela,
                                         {{QStringLiteral("CONVERTIDO"), l.convertido},
                                          {QStringLiteral("Codi"), l.codi},
                                          {QStringLiteral("Num1D"), l.num1D},
                                          {QStringLiteral("Num2D"), l.num2D},
                                          {QStringLiteral("Num3D"), l.num3D},
                                          {QStringLiteral("Num1C"), l.num1C},
                                          {QStringLiteral("Num2C"), l.num2C},
                                          {QStringLiteral("Num3C"), l.num3C},
                                          {QStringLiteral("Data"), l.data},
                                          {QStringLiteral("Valo"), l.valo.toDouble()},
                                          {QStringLiteral("DescD"), l.descD},
                                          {QStringLiteral("DescC"), l.descC}});
    staging.ConfirmaGrupo();
    return static_cast<int32_t>(n);
}

void InsereMovClienteConvertido(Ligacao &destino, const QString &codigo, const QString &tipo, const QString &numero,
                            const QString &data)
{
    InsereLinhaDestino(destino, QStringLiteral("MovCliente"),
                       {{QStringLiteral("Codigo"), codigo},
                        {QStringLiteral("Tipo"), tipo},
                        {QStringLiteral("Numero"), numero},
                        {QStringLiteral("Data"), data},
                        {QStringLiteral("Ano"), data.left(4)}});
    destino.ConfirmaGrupo();
}

void InsereMovForneceConvertido(Ligacao &destino, const QString &codigo, const QString &tipo, const QString &numero,
                            const QString &numeroFor, const QString &data)
{
    InsereLinhaDestino(destino, QStringLiteral("MovFornece"),
                       {{QStringLiteral("Codigo"), codigo},
                        {QStringLiteral("Tipo"), tipo},
                        {QStringLiteral("Numero"), numero},
                        {QStringLiteral("NumeroFor"), numeroFor},
                        {QStringLiteral("Data"), data},
                        {QStringLiteral("Ano"), data.left(4)}});
    destino.ConfirmaGrupo();
}
