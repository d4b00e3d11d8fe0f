# T50/tempt against kappa from the module's results ("kappa,tempt,t50").
#   gnuplot -e "results='FILE'; picture='OUT.png'" release/curve.gnuplot
set terminal pngcairo size 900,500 font "DejaVu Sans,11"
set output picture
set datafile separator ","
set key off
set grid
set title "LinExpT50: T50/tempt against kappa (the module's results, tempt = 1)"
set xlabel "kappa"
set ylabel "T50/tempt"
set xrange [-1000:2500]
set yrange [-0.3:11]
set xtics 500
set ytics 1
set arrow 1 from 1101.22, graph 0 to 1101.22, graph 1 nohead dashtype 2 linecolor rgb "#999999"
set arrow 2 from 2202.55, graph 0 to 2202.55, graph 1 nohead dashtype 2 linecolor rgb "#999999"
set label 1 "no half-time in [0, 10·tempt]:\nexactly 10·tempt" at 1150, 9 left
set label 2 "no half-time:\nexactly 0" at 2170, 1.3 right
set label 3 "half-time found" at -900, 4 left
plot results every ::1 using 1:($3/$2) with lines linewidth 2 linecolor rgb "#1f5fa8"
