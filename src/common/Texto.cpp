#include "common/Texto.h"

#include "db/ErroBD.h"
#include "db/Ligacao.h"

#include <limits>
#include <utility>

QString AparaBrancos(const QString &texto)
{
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto.at(inicio) == QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto.at(fim - 1) == QLatin1Char(' '))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString Quantidade(qint64 n, const QString &singular, const QString &plural)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 || n == -1 ? singular : plural);
}

QString ListaComE(const QStringList &itens)
{
    if (itens.size() < 2)
        return itens.join(QString());
    return QStringList(itens.mid(0, itens.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" e ") + itens.last();
}

QString ChaveComoBD(const QString &texto)
{
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1) == QLatin1Char(' '))
        --fim;
    return texto.left(fim).toUpper();
}

QString PreencheTexto(const QString &texto, int16_t &tamanho, QString &preenche, bool esquerda)
{
    if (preenche.isEmpty())
        preenche = QStringLiteral("0");
    const QString t = AparaBrancos(texto);
    const int n = static_cast<int>(t.size());
    if (n > tamanho)
        tamanho = static_cast<int16_t>(n);
    if (n >= tamanho)
        return t;
    const QString enchimento(tamanho - n, preenche.at(0));
    return esquerda ? enchimento + t : t + enchimento;
}

QString SubstituiCaracter(const QString &texto, const QString &caracter, const QString &substituto)
{
    if (AparaBrancos(texto).isEmpty())
        return QString();
    if (caracter.size() != 1)
        return texto;
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c == caracter.at(0))
            r += substituto;
        else
            r += c;
    }
    return r;
}

Montante Arredonda(Montante valor, int32_t decimais, int /*modo*/)
{
    // Four decimals or more leave every value of the type as it is; a negative
    // count is refused and the value kept.
    if (decimais < 0 || decimais >= 4)
        return valor;
    static constexpr int64_t passos[] = {10000, 1000, 100, 10};
    const int64_t passo = passos[decimais];
    const int64_t u = valor.Unidades();
    const int64_t resto = u % passo; // C++ truncates toward zero: resto has u's sign
    if (resto == 0)
        return valor;
    __int128 r = static_cast<__int128>(u - resto);
    if (2 * (resto < 0 ? -static_cast<__int128>(resto) : resto) >= passo)
        r += u < 0 ? -passo : passo;
    // Only the last whole units of the range could round past its end.
    if (r < std::numeric_limits<int64_t>::min() || r > std::numeric_limits<int64_t>::max())
        Montante::ForaDoIntervalo(
            QStringLiteral("%1 arredondado a %2 casas decimais").arg(valor.ParaTexto(), QString::number(decimais)));
    return Montante::DeUnidades(static_cast<int64_t>(r));
}

QString SeparaCodigoPostal(Ligacao &ligacao, QString &texto, bool devolveCodigo, bool devolveLocalidade,
                           bool registaTabPostal)
{
    texto = AparaBrancos(texto);
    QString codigo, localidade;
    for (QChar c : std::as_const(texto)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (codigo.size() == 4)
                codigo += QLatin1Char('-');
            codigo += c;
        } else if (c != QLatin1Char('-')) {
            localidade += c;
        }
    }
    codigo = ligacao.Pagina().Inicio(AparaBrancos(codigo), 10);
    localidade = AparaBrancos(localidade);

    QString resultado;
    if (devolveCodigo)
        resultado = codigo;
    if (devolveLocalidade)
        resultado = localidade;

    if (registaTabPostal && !codigo.isEmpty()) {
        // No look-up first: a code already recorded makes the insert fail, and
        // the row that was there stays as it was.
        try {
            ligacao.Executa(QStringLiteral("insert into TabPostal (Codigo, Descricao, Rua, Utilizador, DataSys) "
                                           "values (?, ?, '', '00', GetDate())"),
                            {codigo, localidade});
        } catch (const ErroBD &) {
        }
    }
    return resultado;
}

namespace {

// The percentage of the base, computed in double as a discount always was.
Montante Desconto(Montante percentagem, Montante base)
{
    const auto d = Montante::DeDoubleVerificado(percentagem.ParaDouble() / 100 * base.ParaDouble());
    if (!d)
        Montante::ForaDoIntervalo(QStringLiteral("o desconto de %1% sobre %2").arg(percentagem.ParaTexto(), base.ParaTexto()));
    return *d;
}

} // namespace

Montante CalculaDescontos(Montante &preco, Montante desconto1, Montante desconto2, Montante desconto3,
                          int32_t decimais)
{
    preco = Arredonda(preco, decimais, 1);
    const Montante primeiro = Desconto(desconto1, preco);
    const Montante resto = preco - primeiro;
    const Montante segundo = Desconto(desconto2, resto);
    const Montante terceiro = Desconto(desconto3, resto - segundo);
    // Summed wide: a discount may take back what another added.
    const __int128 total = static_cast<__int128>(primeiro.Unidades()) + segundo.Unidades() + terceiro.Unidades();
    // The sum's text only when it is needed: this runs for every line.
    if (total < std::numeric_limits<int64_t>::min() || total > std::numeric_limits<int64_t>::max())
        Montante::ForaDoIntervalo(
            QStringLiteral("%1 + %2 + %3").arg(primeiro.ParaTexto(), segundo.ParaTexto(), terceiro.ParaTexto()));
    return Arredonda(Montante::DeUnidades(static_cast<int64_t>(total)), decimais, 1);
}
