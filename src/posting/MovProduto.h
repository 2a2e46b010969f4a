#pragma once

#include "common/Montante.h"

#include <QString>
#include <QVariant>
#include <cstdint>

class Ligacao;

// One MovProduto row as the posting routines write it. The defaults are the
// fixed values of a posted product line; a null QVariant column is written as
// Null (a price step or VAT code that does not apply).
struct LinhaMovProduto {
    QString codigo;
    QString descricao;
    QString tipo;
    QString numero;
    QString fechado = QStringLiteral("S");
    QString data;
    QString ano;
    QString aplic;
    QString afectaCli;
    QString afectaFor;
    QString afectaStk;
    QString caixa;
    Montante preco;
    Montante quantNormal;
    int16_t sinal = 0;
    Montante valorIliq;
    Montante descontoPer1, descontoPer2, descontoPer3;
    Montante valDesconto1, valDesconto2, valDesconto3;
    Montante totalDesconto;
    Montante descontoPerGeral, valDescontoGeral;
    Montante ivaTaxa;
    QVariant ivaTabela;
    Montante valorIva;
    Montante despesaPer;
    Montante valDespesa;
    QString pvpAplicado = QStringLiteral("D");
    Montante precoAplicado;
    QVariant upCompra, upCusto, pmCusto;
    int16_t portes = 0;
    QString terceiro;
    QString cliFor;
    QString unidade;
    QString vendedor;
    QString localizacao = QStringLiteral("0");
    QString tipoGuia, numGuia, dataGuia;
    QString obsLinha;
    QString prodDiversos;
    QString cambio;
    Montante valCambio = 1;
    QString numOrdemGuias;
    Montante qtyBase;
    Montante taxaIRS, incidIRS, valorIRS;
    int16_t selecFecha = 1;
    QString identifica;
    int16_t calculoFacturaDesconto = 0;
    QString promocao;
    QString utilizador = QStringLiteral("00");
    Montante ivaCustosTaxa, ivaCustosValor;
    QString identificaRelacionado;
    QString hora;
};

// Writes the row (DataSys the current date and time) through one insert
// prepared per connection, records it for the current staging row
// (RegistaDestino) and gives its NumRegisto.
int64_t InsereMovProduto(Ligacao &destino, const LinhaMovProduto &linha);

// The stock sign of a movement's stock effect: 1 for "E+" and "S+", -1 for
// "E-" and "S-", 0 for anything else (compared exactly).
int16_t SinalAfectaStk(const QString &afectaStk);
