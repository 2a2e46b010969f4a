#include "posting/LeTipoMovimento.h"

#include "common/Texto.h"
#include "common/TextosErro.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "exactlyonce/SeriesConvertidas.h"

#include <QLocale>
#include <QVariant>

#include <cmath>
#include <vector>

namespace {

bool SoBrancos(const QString &texto)
{
    for (QChar c : texto)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

QString Texto(const QVariant &valor)
{
    if (valor.isNull())
        throw ErroBD(94, TextoNuloInvalido());
    return valor.toString();
}

int16_t Inteiro16(const QVariant &valor)
{
    if (valor.isNull())
        throw ErroBD(94, TextoNuloInvalido());
    bool ok = false;
    const double d = QLocale::c().toDouble(valor.toString().trimmed(), &ok);
    if (!ok)
        throw ErroBD(13, TextoTiposIncompativeis());
    const double r = std::nearbyint(d);
    if (r < -32768.0 || r > 32767.0)
        throw ErroBD::Excesso(TextoCapacidadeExcedida());
    return static_cast<int16_t>(r);
}

} // namespace

void LeTipoMovimento(Ligacao &conn, const QString &observa, QString &codigo, QString &afectaCli,
                     QString &afectaFor, QString &afectaStk, QString &afectaBan, QString &afectaCaixa,
                     QString &modulo, int16_t &afectaIva, QString &ultNumero)
{
    // Read once per document: a statement kept prepared by the connection,
    // naming its columns, costs far less than a record set of every column.
    QString sql = QStringLiteral("Select Codigo, AfectaCli, AfectaFor, AfectaStk, AfectaBan, AfectaCaixa, Modulo, "
                                 "AfectaIva, UltNumero from TabTipoMov where NumRegisto>0");
    std::vector<QVariant> parametros;
    if (!SoBrancos(observa)) {
        sql += QStringLiteral(" and Observa=?");
        parametros.push_back(observa);
    }
    if (!SoBrancos(codigo)) {
        sql += QStringLiteral(" and Codigo=?");
        parametros.push_back(codigo);
    }
    // Types sharing a key (discovery can create a key twice): the first made.
    sql += QStringLiteral(" order by NumRegisto");
    const auto linhas = conn.Preparado(sql).Consulta(parametros);
    if (linhas.empty())
        return;
    const std::vector<QVariant> &r = linhas.front();

    // Everything is read before anything is handed back: a Null ends the
    // command without leaving the caller half a type.
    const QString novoCodigo = Texto(r[0]);
    const QString novoCli = Texto(r[1]);
    const QString novoFor = Texto(r[2]);
    const QString novoStk = Texto(r[3]);
    const QString novoBan = Texto(r[4]);
    const QString novoCaixa = Texto(r[5]);
    const QString novoModulo = Texto(r[6]);
    const int16_t novoIva = Inteiro16(r[7]);
    // "Nothing" (exactly) asks for no number: bank, cheque and cash documents keep their own.
    const bool pedeNumero = ultNumero != QLatin1String("Nothing");
    const QString novoNumero = pedeNumero ? ProximoNumeroSerie(Texto(r[8])) : ultNumero;

    codigo = novoCodigo;
    afectaCli = novoCli;
    afectaFor = novoFor;
    afectaStk = novoStk;
    afectaBan = novoBan;
    afectaCaixa = novoCaixa;
    modulo = novoModulo;
    afectaIva = novoIva;
    ultNumero = novoNumero;
}
