numbers = []
for i in range(1, 1000001):
    numbers.append(i)
total = 0
for n in numbers:
    total = total + n
